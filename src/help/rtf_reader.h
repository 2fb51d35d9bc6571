#pragma once
// A small reader of rich-text (RTF) files into a QTextDocument, enough for the help
// file as word processors write it: text in the code page the document declares
// (\ansicpgN, \mac) or its font's character set gives (\fcharsetN, \cpgN) — 1250,
// 1251, 1252, 866, UTF-8 and the two Mac ones — and 1251 when nothing is declared;
// \'xx escapes and raw bytes; Unicode characters (\uN, surrogate pairs, its fallback
// skipped); paragraphs and line breaks, bold, italic, underline, font size,
// paragraph alignment, indents and spacing. Colour and style tables, document
// information, pictures and every other ignorable destination are skipped; control
// words it does not know are ignored. What is not a character (controls, lone
// surrogates, bytes a code page has no character for, malformed escapes) is dropped;
// a font table whose closing brace is missing ends where the document's text begins.
// The document is built in one edit, so reading takes time in proportion to the file,
// and its size is bounded (MaxRtfPieces).
#include <QByteArray>
#include <QString>

class QTextDocument;

// The most paragraphs and runs of text in one format, and the most characters, a
// document may have: a manual of hundreds of pages has a fraction of either, and a
// document this large is still read and laid out in about a second, where one of many
// times more would keep start-up waiting for minutes.
inline constexpr qsizetype MaxRtfPieces = 100000;
inline constexpr qsizetype MaxRtfCharacters = 1000000;

// Replaces the content of `document` with the text of `rtf`. False, with a reason in
// `error`, when the bytes are not RTF at all (they must open with "{\rtf"; the
// document is then left as it was), or when the document has more than MaxRtfPieces
// paragraphs and runs or MaxRtfCharacters characters (the document is then empty).
bool readRtf(const QByteArray& rtf, QTextDocument& document, QString* error = nullptr);
