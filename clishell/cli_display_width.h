#ifndef CLI_DISPLAY_WIDTH_H
#define CLI_DISPLAY_WIDTH_H

// How many cells of a terminal's screen a character (a Unicode code point) takes, from a table
// of this program's own, so that the answer depends neither on the locale nor on the C library:
// 2 for the East Asian Wide and Fullwidth characters (CJK ideographs, kana, Hangul syllables,
// fullwidth forms, the emoji shown as pictures); 0 for combining marks (U+0300..U+036F and the
// other nonspacing and enclosing marks), format characters such as the zero-width space and
// joiners (not the soft hyphen), and the Hangul vowels and final consonants that join the
// syllable before them; 1 for everything else, control characters and unassigned code points
// included.
int displayWidth(char32_t c);

#endif
