#ifndef TESTS_SUPPORT_CASENAMES_H
#define TESTS_SUPPORT_CASENAMES_H

// Name generators for INSTANTIATE_TEST_SUITE_P, so that ctest lists every case by a name that
// stays the same from build to build and a case can be rerun by it. gtest takes only
// [A-Za-z0-9_] and stops at a name given twice in one suite.

#include <cctype>
#include <string>
#include <vector>

// Names each case by its own name field.
inline constexpr auto caseNameField = [](const auto& info) { return std::string(info.param.name); };

// Names each case by what `name` makes of it.
template <class NameOfCase>
auto namedBy(NameOfCase name) {
    return [name](const auto& info) { return std::string(name(info.param)); };
}

// A text as a name: letters and digits stay, signs that tell cases apart are spelled out, any
// other character becomes '_'.
inline std::string textName(const std::string& text) {
    if (text.empty()) {
        return "Empty";
    }
    std::string name;
    for (char c : text) {
        if (isalnum(static_cast<unsigned char>(c))) {
            name += c;
        } else if (c == '-') {
            name += "Minus";
        } else if (c == '+') {
            name += "Plus";
        } else if (c == '?') {
            name += "Query";
        } else {
            name += '_';
        }
    }
    return name;
}

// A command line as a name: its words joined by '_', a switch without its '-'.
inline std::string argumentsName(const std::vector<std::string>& words) {
    if (words.empty()) {
        return "NoArguments";
    }
    std::string name;
    for (const std::string& word : words) {
        bool isSwitch = word.size() > 1 && word[0] == '-' && isalpha(static_cast<unsigned char>(word[1]));
        name += (name.empty() ? "" : "_") + textName(isSwitch ? word.substr(1) : word);
    }
    return name;
}

#endif
