#pragma once
// A small reader of rich-text (RTF) files into a QTextDocument, enough for the help
// file as word processors write it: text in code page 1251 (\'xx escapes and raw
// bytes) or ANSI 1252, Unicode characters (\uN with its fallback skipped), paragraphs
// and line breaks, bold, italic, underline, font size, paragraph alignment, indents
// and spacing. Font, colour and style tables, document information, pictures and every other ignorable
// destination are skipped; control words it does not know are ignored.
#include <QByteArray>
#include <QString>

class QTextDocument;

// Replaces the content of `document` with the text of `rtf`. False, with a reason in
// `error`, when the bytes are not RTF at all (they must open with "{\rtf").
bool readRtf(const QByteArray& rtf, QTextDocument& document, QString* error = nullptr);
