#pragma once
// The single-byte code pages a help file can be written in on the plants' machines
// (Windows 1250, 1251, 1252, DOS 866, Mac Roman and Mac Cyrillic) and the character
// sets of an RTF font table mapped onto them. UTF-8 (65001) is decoded by the reader
// itself, byte sequence by byte sequence.

inline constexpr int Utf8CodePage = 65001;

// The character of one byte in a single-byte code page; 0 when the byte has none
// there or the code page is not one of them. Bytes below 0x80 are ASCII everywhere.
char16_t codePageChar(int codePage, unsigned char byte);

// The code page of an RTF font character set (\fcharsetN), readable or not (symbol
// fonts count as code page 42, which has no characters here); 0 when the font uses the
// document's own code page (1, default, and sets this table does not know).
int fontCharsetCodePage(int charset);
