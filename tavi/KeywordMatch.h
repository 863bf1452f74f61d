#ifndef KEYWORDMATCH_H
#define KEYWORDMATCH_H

// Keyword arguments are compared without regard to case. An argument starts with a keyword
// when its first characters are the whole keyword ("VERTICALx" starts with "vertical",
// "vert" does not). A null argument matches nothing.
bool startsWithKeyword(const char* argument, const char* keyword);
// The whole argument is the keyword.
bool isKeyword(const char* argument, const char* keyword);

#endif
