/*
 * Matches typed words against keywords, whole or as a prefix.
 */
#include "KeywordMatch.h"

#include <strings.h>

#include <cstring>

bool startsWithKeyword(const char* argument, const char* keyword) {
    // An empty keyword compares zero characters and so matches any non-null argument.
    return argument != nullptr && strncasecmp(argument, keyword, strlen(keyword)) == 0;
}

bool isKeyword(const char* argument, const char* keyword) {
    return argument != nullptr && strcasecmp(argument, keyword) == 0;
}
