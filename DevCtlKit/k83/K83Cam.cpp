// K83Base: the CAM's product names and its menu dialogue.

#include "K83Base.h"

#include <algorithm>
#include <cstring>

#include "MMIMessage.h"
#include "ValueEnums.h"
#include "WireFormat.h"

namespace {

// These objects begin with a three-byte tag. Where a fourth byte is given it is the length of what
// follows: 0 for a bare command, 1 in MENU_ANSWER for the choice byte appended later.
const unsigned char ENTER_MENU[] = {0x9F, 0x80, 0x22, 0x00};
const unsigned char CLOSE_MMI[] = {0x9F, 0x88, 0x00, 0x00};
const unsigned char MENU_ANSWER[] = {0x9F, 0x88, 0x0B, 0x01};
const unsigned char ANSWER[] = {0x9F, 0x88, 0x08};
const unsigned char ANSWER_ID_ANSWER = 0x01;
const unsigned char CHOICE_CANCEL = 0x00;
// The one-byte length form holds the text and its answer id.
const size_t MAX_ANSWER = 126;
// The object in a reply starts after the first byte of its value.
const size_t OBJECT_AT = 1;
const size_t MIN_OBJECT = 4;
const size_t MAX_CAM_NAME = 254;

}  // namespace

// The size is not checked against msg.Msg, so callers must keep within it; the longest object
// built here is an answer of 3 + 2 + 126 = 131 bytes.
bool K83Base::sendMMI(const unsigned char* apdu, size_t size) {
    MMIMsg msg{};
    put16(msg.OpCode, K83_OP_MMI_SEND);
    put16(msg.Length, static_cast<uint16_t>(size));
    memcpy(msg.Msg, apdu, size);
    return sendTable(0, msg);
}

bool K83Base::readMMI(uint16_t opcode, tagMMIReply& reply) {
    MMIMsg request{};
    put16(request.OpCode, opcode);
    // The tag is looked at only after a successful read, since callers pass a reply that is not
    // yet initialized.
    return readTable(0, request, reply) && get16(reply.tag) == opcode;
}

bool K83Base::closeMMI() {
    return sendMMI(CLOSE_MMI, sizeof CLOSE_MMI);
}

// Closes a dialogue that may still be open before asking for the menu, and gives up if the close
// fails. The menu itself is fetched by getMMIMessage.
bool K83Base::getMMIMenu() {
    return closeMMI() && sendMMI(ENTER_MENU, sizeof ENTER_MENU);
}

bool K83Base::sendMMIMenuOption(int choice) {
    unsigned char apdu[sizeof MENU_ANSWER + 1];
    memcpy(apdu, MENU_ANSWER, sizeof MENU_ANSWER);
    // Only the low byte travels, so a choice has to lie within 1 to 255: 256 would go out as 0,
    // which is the cancel.
    apdu[sizeof MENU_ANSWER] = static_cast<unsigned char>(choice);
    return sendMMI(apdu, sizeof apdu);
}

bool K83Base::sendMMIListOption(int choice) {
    return sendMMIMenuOption(choice);
}

bool K83Base::sendMMICancel() {
    return sendMMIMenuOption(CHOICE_CANCEL);
}

bool K83Base::sendMMIAnswer(std::string answer) {
    // The text ends at an embedded null character, if there is one.
    size_t textLength = strnlen(answer.c_str(), answer.size());
    // A longer text would not fit its one length byte.
    if (textLength > MAX_ANSWER) {
        return false;
    }
    unsigned char apdu[sizeof ANSWER + 2 + MAX_ANSWER] = {};
    memcpy(apdu, ANSWER, sizeof ANSWER);
    // The length counts the answer id too: "abc" gives length 4 and an object of 8 bytes, an empty
    // text gives length 1.
    apdu[sizeof ANSWER] = static_cast<unsigned char>(textLength + 1);
    apdu[sizeof ANSWER + 1] = ANSWER_ID_ANSWER;
    memcpy(apdu + sizeof ANSWER + 2, answer.data(), textLength);
    return sendMMI(apdu, sizeof ANSWER + 2 + textLength);
}

bool K83Base::getMMIMessage() {
    tagMMIReply reply;
    if (!hasParameter(MMI_FLAG) || !readMMI(K83_OP_MMI_GET, reply) || get16(reply.length) < MIN_OBJECT) {
        return false;
    }
    // The length is the receiver's own statement, so it is capped at what the buffer holds behind
    // the first byte.
    int length = std::min<int>(get16(reply.length), sizeof reply.value - OBJECT_AT);
    MMIMessage message(reply.value + OBJECT_AT, length);
    if (!message.parse()) {
        return false;
    }
    auto store = [this](ReceiverParameter p, const std::string& text) { setCurrentParameter(p, text, 0); };
    if (message.type() == MMIMessage::ENQ) {
        store(MMI_MESSAGE_TYPE, std::to_string(MMI_ENQUIRY));
        store(MMI_ANSWER_BLIND, message.blind() ? "1" : "0");
        store(MMI_ANSWER_LENGTH, std::to_string(message.answerLength()));
        store(MMI_ENQUIRY_TEXT, message.question());
        // An enquiry leaves the menu texts and options of an earlier message as they were;
        // MMI_MESSAGE_TYPE tells which set counts.
        return true;
    }
    store(MMI_MESSAGE_TYPE, std::to_string(message.type() == MMIMessage::MENU_LAST ? MMI_MENU : MMI_LIST));
    // The full count is stored even when fewer options are kept: 300 items give 300 here, but only
    // entries 0 to 253 are filled. Entries beyond a shorter menu keep their old text.
    store(MMI_NUMBER_OF_OPTIONS, std::to_string(message.itemCount()));
    store(MMI_MENU_TITLE_TEXT, message.title());
    store(MMI_MENU_SUBTITLE_TEXT, message.subtitle());
    store(MMI_MENU_BOTTOM_TEXT, message.bottom());
    for (int i = 0; i < message.itemCount() && i < MMI_OPTIONS && MMIOption != nullptr; ++i) {
        MMIOption[i].setM_value(message.item(i));
    }
    return true;
}

bool K83Base::getCAMProductInfo() {
    closeMMI();
    tagMMIReply reply;
    if (!hasParameter(MMI_FLAG) || !readMMI(K83_OP_CAM_INFO, reply)) {
        return false;
    }
    const char* names = reinterpret_cast<const char*>(reply.value + OBJECT_AT);
    size_t room = sizeof reply.value - OBJECT_AT;
    // The two names follow each other, each ended by a null byte. For "AB" and "CD" the length is
    // 2 and the second name starts at offset 3.
    size_t manufacturerLength = strnlen(names, room);
    std::string manufacturer(names, std::min(manufacturerLength, MAX_CAM_NAME));
    std::string product;
    // Without a null byte in the room, or with one only at its very end, there is no second name
    // and product stays empty.
    if (manufacturerLength + 1 < room) {
        const char* second = names + manufacturerLength + 1;
        product.assign(second, std::min(strnlen(second, room - manufacturerLength - 1), MAX_CAM_NAME));
    }
    setCurrentParameter(CAM_MANUFACTURER, manufacturer, 0);
    setCurrentParameter(CAM_PRODUCT_NAME, product, 0);
    return true;
}
