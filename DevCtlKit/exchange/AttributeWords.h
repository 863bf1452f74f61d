#ifndef ATTRIBUTEWORDS_H
#define ATTRIBUTEWORDS_H

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "ReceiverParameter.h"

// One attribute word and the parameters of a model that carry it.
struct AttributeWords {
    uint16_t word;
    std::initializer_list<ReceiverParameter> parameters;
};

// A model's whole attribute table: every word 0, then the words of the rows.
template <size_t N>
void writeAttributeWords(uint16_t* parameterMask, const AttributeWords (&rows)[N]) {
    for (int i = 0; i < MAX_RECEIVER_PARAM; ++i) {
        parameterMask[i] = 0;
    }
    for (const AttributeWords& row : rows) {
        for (ReceiverParameter p : row.parameters) {
            parameterMask[p] = row.word;
        }
    }
}

#endif
