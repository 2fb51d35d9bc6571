// The help file as anyone might leave it, through the reader that fills the help
// window.
//
// Oracles: bytes that are not RTF leave the document as it was, a document refused
// as too large leaves it empty; the text holds no
// control character but the tab, no surrogate without its pair and no noncharacter;
// reading the same bytes again gives the same text. The time limit of the run
// (-timeout) catches a reading that is not in proportion to the file.
#include "help/rtf_reader.h"
#include "fuzz_support.h"
#include <QGuiApplication>
#include <QTextDocument>

namespace {

bool isShownCharacter(char32_t c)
{
    if (c == u'\t' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
        return true;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c > 0x10FFFF)
        return false;
    return (c & 0xFFFE) != 0xFFFE && !(c >= 0xFDD0 && c <= 0xFDEF);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Fonts and formats need a GUI application; no display is needed for them.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_rtf";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("before"));
    if (!readRtf(bytes, doc)) {
        if (bytes.trimmed().startsWith("{\\rtf"))
            FUZZ_CHECK(doc.isEmpty(), "a document too large to show is not shown in part");
        else
            FUZZ_CHECK(doc.toPlainText() == QStringLiteral("before"),
                       "bytes that are not RTF leave the document as it was");
        return 0;
    }
    const QString text = doc.toRawText();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            FUZZ_CHECK(i + 1 < text.size() && text.at(i + 1).isLowSurrogate(), "a high surrogate has its low half");
            FUZZ_CHECK(isShownCharacter(QChar::surrogateToUcs4(c, text.at(i + 1))), "no noncharacter");
            ++i;
            continue;
        }
        FUZZ_CHECK(!c.isLowSurrogate(), "no low surrogate alone");
        FUZZ_CHECK(isShownCharacter(c.unicode()), "no control character or noncharacter");
    }
    QTextDocument again;
    FUZZ_CHECK(readRtf(bytes, again) && again.toRawText() == text, "the same bytes read the same");
    return 0;
}
