// The RTF reader on a file written by LibreOffice (Unicode escapes) and one written by
// hand in the old code-page style (\'xx escapes and raw bytes of code page 1251).
#include "help/rtf_reader.h"
#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

QByteArray sample(const char* name)
{
    QFile f(QStringLiteral(LENTAR_SOURCE_DIR "/tests/help/rtf/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// The character format at the first character of `fragment` in the document.
QTextCharFormat formatOf(const QTextDocument& doc, const QString& fragment)
{
    const QTextCursor found = doc.find(fragment);
    EXPECT_FALSE(found.isNull()) << fragment.toStdString();
    QTextCursor c(found);
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}

QStringList blocks(const QTextDocument& doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        out << b.text();
    return out;
}

// Bytes of RTF and the raw text (paragraphs end with U+2029) they read as.
struct TextCase {
    const char* rtf;
    const char* text;
};

template <std::size_t N>
void expectTexts(const TextCase (&cases)[N])
{
    for (const TextCase& c : cases) {
        QTextDocument doc;
        ASSERT_TRUE(readRtf(c.rtf, doc)) << c.rtf;
        EXPECT_EQ(doc.toRawText(), QString::fromUtf8(c.text)) << c.rtf;
    }
}

} // namespace

TEST(RtfReader, LibreOfficeFile)
{
    QTextDocument doc;
    ASSERT_TRUE(readRtf(sample("libreoffice.rtf"), doc));
    EXPECT_EQ(blocks(doc), (QStringList{"Справка ЛЕНТАР", "Обычный текст, жирный, курсив и подчёркнутый.",
                                        "Крупно и снова обычно.", "Символы: № «кавычки» — тире, Ёё, €."}));
    const QTextCharFormat heading = formatOf(doc, "Справка");
    EXPECT_EQ(heading.fontWeight(), QFont::Bold);
    EXPECT_EQ(heading.fontPointSize(), 24.0);
    EXPECT_EQ(formatOf(doc, "жирный").fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatOf(doc, "курсив").fontItalic());
    EXPECT_TRUE(formatOf(doc, "подчёркнутый").fontUnderline());
    const QTextCharFormat plain = formatOf(doc, "Обычный");
    EXPECT_EQ(plain.fontWeight(), QFont::Normal);
    EXPECT_FALSE(plain.fontItalic());
    EXPECT_FALSE(plain.fontUnderline());
    EXPECT_EQ(formatOf(doc, "Крупно").fontPointSize(), 20.0);
    EXPECT_NE(formatOf(doc, "снова").fontPointSize(), 20.0);
    // Nothing of the font, colour and style tables, the information or the page styles.
    for (const char* hidden : {"Times New Roman", "Heading", "LibreOffice", "Default Page Style", "Endnote"})
        EXPECT_FALSE(doc.toPlainText().contains(QLatin1String(hidden))) << hidden;
}

TEST(RtfReader, CodePage1251FileWrittenByHand)
{
    QTextDocument doc;
    ASSERT_TRUE(readRtf(sample("cp1251-by-hand.rtf"), doc));
    EXPECT_EQ(blocks(doc), (QStringList{"СПРАВКА", QStringLiteral("Привет, мир\u2028Ёё {x}\\ end\tx"),
                                        "red Сырой №й"}));
    const QTextCharFormat title = formatOf(doc, "СПРАВКА");
    EXPECT_EQ(title.fontWeight(), QFont::Bold);
    EXPECT_EQ(title.fontPointSize(), 14.0);
    EXPECT_EQ(doc.begin().blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(doc.begin().next().blockFormat().alignment(), Qt::AlignLeft);  // \pard
    EXPECT_EQ(formatOf(doc, "Привет").fontWeight(), QFont::Normal);
    EXPECT_EQ(formatOf(doc, "Привет").fontPointSize(), 10.0);
    EXPECT_TRUE(formatOf(doc, "мир").fontItalic());
    EXPECT_FALSE(formatOf(doc, "Ёё").fontItalic());  // the group's italic ended with it
    EXPECT_TRUE(formatOf(doc, "red").fontUnderline());
    EXPECT_FALSE(formatOf(doc, "Сырой").fontUnderline());
}

TEST(RtfReader, SmallCases)
{
    const TextCase cases[] = {
        {R"({\rtf1 a\'e0\'ff})", "aая"},
        {R"({\rtf1\ansi\ansicpg1252 caf\'e9})", "café"},
        {R"({\rtf1 \u-3913?})", "\xef\x82\xb7"},  // negative \u: U+F0B7
        {R"({\rtf1 \uc0\u1046\u1046})", "ЖЖ"},  // no fallback characters
        {R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}})", "link"},
        {R"({\rtf1 a{\pict\pngblip\bin3 }}}}b})", "ab"},  // binary data with braces in it
        {R"({\rtf1 x\~y\-z\_w\emdash})", "x\xc2\xa0yz\xe2\x80\x91w\xe2\x80\x94"},
        {"{\\rtf1 a\\\nb}", "a\xe2\x80\xa9" "b"},  // backslash and newline: a paragraph
        {R"({\rtf1 unclosed {\b group)", "unclosed group"},
        {R"({\rtf1 extra}} closing})", "extra closing"},
    };
    expectTexts(cases);
}

// The declared code page and the font's character set decide what a byte means; 1251
// only when nothing is declared.
TEST(RtfReader, CodePages)
{
    const TextCase cases[] = {
        {R"({\rtf1 \'cf\'f0\'e8})", "При"},  // nothing declared
        {R"({\rtf1\ansi \'cf\'f0\'e8})", "При"},  // ANSI of the Russian systems
        {R"({\rtf1\ansi\ansicpg1252 \'80\'93x\'94\'e9\'81})", "€“x”é"},  // 0x81 has no character
        {R"({\rtf1\ansi\ansicpg1250 \'8a\'e8\'f8})", "Ščř"},
        {R"({\rtf1\ansi\ansicpg1251 \'cf\'98\'b9})", "П№"},  // 0x98 has no character
        {R"({\rtf1\ansi\ansicpg866 \'8f\'e0\'a8\'a2\'a5\'e2})", "Привет"},
        {"{\\rtf1\\ansi\\ansicpg65001 \\'d0\\'9f\\'d1\\'80\xd0\xb8\\'d0x}", "Приx"},  // a cut sequence is dropped
        {R"({\rtf1\mac \'8e\'a5})", "é•"},
        {R"({\rtf1\ansi\ansicpg932 a\'82\'a0b})", "ab"},  // a code page this reader cannot decode
        // A word processor on a Western system: the document is 1252, the font Cyrillic.
        {R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fcharset204 Arial;}}\f0 \'cf\'f0\'e8\'e2\'e5\'f2})",
         "Привет"},
        {R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset204 A;}{\f1\fcharset0 B;}{\f2\fcharset238 C;}})"
         R"(\f0\'e9\f1\'e9\f2\'e8{\f0\'e9}\'e8})",
         "йéčйč"},
        // The default font until another is chosen, and again after \plain.
        {R"({\rtf1\ansi\ansicpg1251\deff1{\fonttbl{\f0\fcharset204 A;}{\f1\fcharset0 B;}}\'e9{\f0\'e9}\f0\'e9\plain\'e9})",
         "éййé"},
        {R"({\rtf1\ansi\ansicpg1250{\fonttbl{\f0\fcharset1 A;}}\f0\'e8})", "č"},  // 1: the document's
        {R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset0\cpg866 A;}}\f0\'8f})", "П"},  // \cpg wins
        {R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset255 Terminal;}}\f0\'8f})", "П"},  // OEM: 866
    };
    expectTexts(cases);
}

// What is not a character is dropped, nothing wraps, and the rest of the document shows.
TEST(RtfReader, MalformedEscapes)
{
    const TextCase cases[] = {
        {R"({\rtf1 a\'00b})", "ab"},
        {"{\\rtf1 a\x01\x1f\x7f" "b}", "ab"},  // raw control bytes
        {R"({\rtf1 a\'-1b})", "a-1b"},  // not two hex digits: the escape is dropped, the rest is text
        {R"({\rtf1 a\' 9b})", "a 9b"},
        {R"({\rtf1 a\'4})", "a4"},
        {R"({\rtf1 a\'0d\'0a\'09b})", "a\tb"},
        {R"({\rtf1 a\u0?b})", "ab"},
        {R"({\rtf1 a\u99999999999?b})", "ab"},
        {R"({\rtf1 a\u-99999999999?b})", "ab"},
        {R"({\rtf1 a\u-10179?b})", "ab"},  // a high surrogate alone
        {R"({\rtf1 a\u-8704?b})", "ab"},  // a low surrogate alone
        {R"({\rtf1 a\u-10179?\u-10179?\u-8704?b})", "a\xf0\x9f\x98\x80" "b"},  // only the pair counts
        {R"({\rtf1 a\u70000?b})", "a\xf0\x91\x85\xb0" "b"},  // U+11170, not U+1170
        {R"({\rtf1 a\u1114112?b})", "ab"},  // beyond Unicode
        {R"({\rtf1 a\u65535?\u-2?b})", "ab"},  // not characters
        {R"({\rtf1 a{\bin99999999999 xyz}b})", "a"},  // binary to the end of the file
        {R"({\rtf1 a{\fs99999999999 b}c})", "abc"},
        {R"({\rtf1{\fonttbl{\f0 Arial;}\pard Hello\par})", "Hello"},  // the font table never closed
        {R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Courier;} Hello world})", "Hello world"},
        {R"({\rtf1{\fonttbl\f0 Arial;\f1 Courier;}Text})", "Text"},  // entries without braces
    };
    expectTexts(cases);
}

// A document of more paragraphs, format changes or characters than a window can take
// in a moment is refused whole, with the reason, instead of holding start-up for minutes.
TEST(RtfReader, RefusesADocumentOfTooManyPieces)
{
    // A paragraph of one run is two pieces: its text and its end.
    QByteArray paragraphs = "{\\rtf1 ";
    for (qsizetype i = 0; i < MaxRtfPieces / 2; ++i)
        paragraphs += "x\\par ";
    QTextDocument doc;
    QString error;
    EXPECT_TRUE(readRtf(paragraphs + "}", doc, &error));  // exactly the most
    EXPECT_EQ(doc.blockCount(), MaxRtfPieces / 2);
    EXPECT_FALSE(readRtf(paragraphs + "y}", doc, &error));
    EXPECT_EQ(error, "в файле больше 100000 абзацев и смен оформления текста или больше 1000000 знаков");
    EXPECT_TRUE(doc.isEmpty());

    const QByteArray characters = "{\\rtf1 " + QByteArray(MaxRtfCharacters, 'x');
    EXPECT_TRUE(readRtf(characters + "}", doc));
    EXPECT_EQ(doc.characterCount(), MaxRtfCharacters + 1);  // and the paragraph's end
    EXPECT_FALSE(readRtf(characters + "y}", doc));
    EXPECT_TRUE(doc.isEmpty());
}

TEST(RtfReader, RefusesTextThatIsNotRtf)
{
    QTextDocument doc;
    doc.setPlainText("kept");
    QString error;
    EXPECT_FALSE(readRtf("plain text", doc, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(doc.toPlainText(), "kept");
}

TEST(RtfReader, ParagraphIndentsAndSpacing)
{
    QTextDocument doc;
    ASSERT_TRUE(readRtf(R"({\rtf1\pard\li360\fi-240\sb120\sa60 item\par\pard plain\par})", doc));
    const QTextBlockFormat item = doc.begin().blockFormat();
    EXPECT_EQ(item.leftMargin(), 24.0);  // twips at 96 dpi
    EXPECT_EQ(item.textIndent(), -16.0);
    EXPECT_EQ(item.topMargin(), 8.0);
    EXPECT_EQ(item.bottomMargin(), 4.0);
    const QTextBlockFormat plain = doc.begin().next().blockFormat();  // \pard resets them
    EXPECT_EQ(plain.leftMargin(), 0.0);
    EXPECT_EQ(plain.textIndent(), 0.0);
}
