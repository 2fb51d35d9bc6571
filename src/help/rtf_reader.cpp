#include "help/rtf_reader.h"
#include "help/rtf_code_pages.h"
#include <QHash>
#include <QList>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cctype>
#include <climits>

namespace {

// Destinations whose content is not text of the document. The font table is read
// for its character sets but not shown either.
const QSet<QByteArray>& skippedDestinations()
{
    static const QSet<QByteArray> words = {
        "colortbl", "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf",
        "footer", "footerl", "footerr", "footerf", "footnote", "listtable", "listoverridetable", "rsidtbl",
        "generator", "xmlnstbl", "themedata", "colorschememapping", "latentstyles", "datastore", "fldinst",
        "pgdsctbl", "filetbl", "revtbl", "bkmkstart", "bkmkend", "nonshppict", "shp", "template", "userprops"};
    return words;
}

// Groups nested deeper than this share the state of the deepest kept one, so a file
// of nothing but braces cannot take the memory.
constexpr qsizetype MaxDepth = 1000;
// The largest sizes a word processor writes: 1638 pt and 22 inches (in twips).
constexpr int MaxHalfPoints = 3276;
constexpr int MaxTwips = 31680;
// Fallback characters of \uN: one, two for double-byte code pages; more is nonsense.
constexpr int MaxFallbackChars = 8;

// True for a Unicode scalar value that is a character to show: no control character
// other than the tab, no surrogate, no noncharacter, nothing beyond U+10FFFF.
bool isShownCharacter(char32_t c)
{
    if (c == u'\t')
        return true;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        return false;
    return !((c & 0xFFFE) == 0xFFFE || (c >= 0xFDD0 && c <= 0xFDEF));
}

// The character formatting this reader shows.
struct CharLook {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 0;  // 0: the document's own size
    bool operator==(const CharLook&) const = default;
};

// The state a group opens with and restores when it closes.
struct GroupState {
    CharLook look;
    int font = -1;  // \fN; -1: the default font (\deffN)
    int fallbackChars = 1;  // \ucN: characters that follow \uN as its fallback
    Qt::Alignment align = Qt::AlignLeft;
    // Paragraph indents and spacing in twips (1/1440 inch).
    int leftIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    bool skip = false;  // inside a destination that is not shown
    bool fontTable = false;  // inside the font table
};

// A font of the font table: its character set's code page and its own \cpgN; 0 for none.
struct FontCodePage {
    int charset = 0;
    int cpg = 0;
    int codePage() const { return cpg != 0 ? cpg : charset; }
};

// A control word's numeric parameter. Digits beyond any sensible size make it out of
// range instead of wrapping.
struct Param {
    bool present = false;
    qint64 wide = 0;  // saturated at +-2^40
    bool fitsInt() const { return wide >= INT_MIN && wide <= INT_MAX; }
    int value() const { return fitsInt() ? int(wide) : 0; }
};

class RtfParser {
public:
    RtfParser(const QByteArray& in, QTextDocument& document) : in_(in), document_(document), cursor_(&document) {}

    // False when the document has more paragraphs and runs of text than MaxRtfPieces
    // or more characters than MaxRtfCharacters.
    bool run()
    {
        // One edit: the document is laid out once at the end, not after every run of text.
        cursor_.beginEditBlock();
        while (pos_ < in_.size() && withinBounds()) {
            const char c = in_.at(pos_++);
            switch (c) {
            case '{':
                openGroup();
                break;
            case '}':
                closeGroup();
                break;
            case '\\':
                escape();
                break;
            case '\r':
            case '\n':
                break;  // line breaks of the file itself mean nothing
            default:
                if (state_.fontTable && textEndsFontTable(c))
                    closeFontTable();
                byteChar(static_cast<unsigned char>(c));
            }
        }
        finish();
        cursor_.endEditBlock();
        return withinBounds();
    }

private:
    const QByteArray& in_;
    QTextDocument& document_;
    QTextCursor cursor_;
    qsizetype pos_ = 0;
    QList<GroupState> stack_;
    qsizetype overflow_ = 0;  // groups open beyond MaxDepth
    GroupState state_;
    int pendingFallback_ = 0;
    char16_t pendingHigh_ = 0;  // a high surrogate of \uN waiting for its low half

    // Code pages: the document's (\ansicpgN, else \mac, \pc, \pca; 0: not declared)
    // and each font's.
    int ansiCodePage_ = 0;
    int charsetCodePage_ = 0;
    int defaultFont_ = -1;
    QHash<int, FontCodePage> fonts_;
    // The font table being read: the depth of its group, the entry, whether its
    // entries are groups of their own.
    qsizetype fontTableDepth_ = -1;
    int tableFont_ = -1;
    bool fontTableHasGroups_ = false;

    // A UTF-8 sequence being read: its code point so far, the bytes still to come
    // and the smallest value its length may carry.
    char32_t utf8Value_ = 0;
    int utf8Needed_ = 0;
    char32_t utf8Minimum_ = 0;

    QString run_;  // text not yet inserted, all in runLook_
    CharLook runLook_;
    qsizetype pieces_ = 0;  // runs of text and paragraphs inserted
    qsizetype characters_ = 0;

    bool withinBounds() const { return pieces_ <= MaxRtfPieces && characters_ <= MaxRtfCharacters; }

    void openGroup()
    {
        if (stack_.size() >= MaxDepth) {
            ++overflow_;
            return;
        }
        if (state_.fontTable && stack_.size() == fontTableDepth_)
            fontTableHasGroups_ = true;
        stack_.append(state_);
    }

    void closeGroup()
    {
        pendingFallback_ = 0;
        if (overflow_ > 0) {
            --overflow_;
            return;
        }
        if (!stack_.isEmpty())
            state_ = stack_.takeLast();
        if (!state_.fontTable)
            fontTableDepth_ = -1;
    }

    // Text at the font table's own level after entries in groups of their own is the
    // document's: the table's closing brace is missing.
    bool textEndsFontTable(char c) const
    {
        return fontTableHasGroups_ && stack_.size() == fontTableDepth_ && overflow_ == 0
            && !std::isspace(static_cast<unsigned char>(c));
    }

    // Ends a font table whose closing brace is missing, as if it had been there.
    void closeFontTable()
    {
        overflow_ = 0;
        while (!stack_.isEmpty() && stack_.size() >= fontTableDepth_)
            state_ = stack_.takeLast();
        if (state_.fontTable)  // a table outside any group: the state before it is gone
            state_.fontTable = state_.skip = false;
        fontTableDepth_ = -1;
    }

    int documentCodePage() const
    {
        if (ansiCodePage_ != 0)
            return ansiCodePage_;
        // Nothing declared (or \ansi alone): the ANSI code page of the Russian systems.
        return charsetCodePage_ != 0 ? charsetCodePage_ : 1251;
    }

    int codePage() const
    {
        const int font = state_.font >= 0 ? state_.font : defaultFont_;
        const auto it = fonts_.constFind(font);
        if (it != fonts_.constEnd() && it->codePage() != 0)
            return it->codePage();
        return documentCodePage();
    }

    void flush()
    {
        if (run_.isEmpty())
            return;
        QTextCharFormat f;
        f.setFontWeight(runLook_.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(runLook_.italic);
        f.setFontUnderline(runLook_.underline);
        if (runLook_.halfPoints > 0)
            f.setFontPointSize(runLook_.halfPoints / 2.0);
        cursor_.insertText(run_, f);
        run_.clear();
        ++pieces_;
    }

    // One character of the document, already decoded.
    void put(char32_t c)
    {
        pendingHigh_ = 0;
        if (!isShownCharacter(c))
            return;
        if (state_.look != runLook_) {
            flush();
            runLook_ = state_.look;
        }
        ++characters_;
        if (c > 0xFFFF) {
            run_ += QChar::highSurrogate(c);
            run_ += QChar::lowSurrogate(c);
        } else {
            run_ += QChar(char16_t(c));
        }
    }

    // True when the next character or byte is not to be shown: it is inside a hidden
    // destination or the fallback of a \uN.
    bool swallowed()
    {
        if (state_.skip)
            return true;
        if (pendingFallback_ > 0) {
            --pendingFallback_;
            return true;
        }
        return false;
    }

    // A character given by an escape or a control word, not by bytes of a code page.
    void text(char32_t c)
    {
        if (swallowed())
            return;
        utf8Needed_ = 0;
        put(c);
    }

    void byteChar(unsigned char b)
    {
        if (swallowed())
            return;
        const int page = codePage();
        if (page == Utf8CodePage) {
            utf8Byte(b);
            return;
        }
        utf8Needed_ = 0;
        if (const char16_t c = codePageChar(page, b))
            put(c);
    }

    // A byte of UTF-8 text; a sequence cut short or too long for its value is dropped.
    void utf8Byte(unsigned char b)
    {
        if ((b & 0xC0) == 0x80) {
            if (utf8Needed_ == 0)
                return;
            utf8Value_ = (utf8Value_ << 6) | (b & 0x3F);
            if (--utf8Needed_ == 0 && utf8Value_ >= utf8Minimum_)
                put(utf8Value_);
            return;
        }
        utf8Needed_ = 0;
        if (b < 0x80)
            put(b);
        else if ((b & 0xE0) == 0xC0)
            startUtf8(b & 0x1F, 1, 0x80);
        else if ((b & 0xF0) == 0xE0)
            startUtf8(b & 0x0F, 2, 0x800);
        else if ((b & 0xF8) == 0xF0)
            startUtf8(b & 0x07, 3, 0x10000);
    }

    void startUtf8(char32_t bits, int needed, char32_t minimum)
    {
        utf8Value_ = bits;
        utf8Needed_ = needed;
        utf8Minimum_ = minimum;
    }

    // \uN: a UTF-16 code unit (negative above 32767), or, beyond 65535, a code point.
    void unicodeChar(const Param& p)
    {
        if (state_.skip)
            return;
        if (pendingFallback_ > 0) {
            --pendingFallback_;  // a \uN can be the fallback of another one
            return;
        }
        const qint64 v = p.wide < 0 ? p.wide + 65536 : p.wide;
        const char16_t high = pendingHigh_;
        if (v >= 0xD800 && v <= 0xDBFF) {
            pendingHigh_ = char16_t(v);
        } else if (v >= 0xDC00 && v <= 0xDFFF) {
            pendingHigh_ = 0;
            if (high != 0)
                put(QChar::surrogateToUcs4(high, char16_t(v)));
        } else if (p.wide >= -32768 && v <= 0x10FFFF) {
            put(char32_t(v));
        } else {
            pendingHigh_ = 0;
        }
        utf8Needed_ = 0;
        pendingFallback_ = state_.fallbackChars;
    }

    // A twip as a pixel of a 96 dpi screen.
    static qreal pixels(int twips) { return twips / 15.0; }

    // The paragraph's own format, set when it ends (RTF gives it anywhere inside).
    void formatParagraph()
    {
        QTextBlockFormat block = cursor_.blockFormat();
        block.setAlignment(state_.align);
        block.setLeftMargin(pixels(qMax(0, state_.leftIndent)));
        block.setTextIndent(pixels(state_.firstIndent));
        block.setTopMargin(pixels(qMax(0, state_.spaceBefore)));
        block.setBottomMargin(pixels(qMax(0, state_.spaceAfter)));
        cursor_.setBlockFormat(block);
    }

    void paragraph()
    {
        if (state_.skip)
            return;
        pendingHigh_ = 0;
        utf8Needed_ = 0;
        flush();
        formatParagraph();
        cursor_.insertBlock();
        ++pieces_;
    }

    void finish()
    {
        flush();
        formatParagraph();
        // The paragraph mark that ends the last paragraph leaves an empty one behind.
        const QTextBlock last = document_.lastBlock();
        if (document_.blockCount() > 1 && last.length() <= 1) {
            QTextCursor c(last);
            c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
    }

    static bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

    void escape()
    {
        if (pos_ >= in_.size())
            return;
        const char c = in_.at(pos_);
        if (std::isalpha(static_cast<unsigned char>(c))) {
            controlWord();
            return;
        }
        ++pos_;
        switch (c) {
        case '\'':
            // Exactly two hex digits; anything else is no character, and what follows
            // is read as the text it is.
            if (pos_ + 1 < in_.size() && isHexDigit(in_.at(pos_)) && isHexDigit(in_.at(pos_ + 1))) {
                const int byte = in_.mid(pos_, 2).toInt(nullptr, 16);
                pos_ += 2;
                byteChar(static_cast<unsigned char>(byte));
            }
            break;
        case '{':
        case '}':
        case '\\':
            text(char32_t(c));
            break;
        case '\r':
        case '\n':
            paragraph();
            break;
        case '~':
            text(0x00A0);
            break;
        case '_':
            text(0x2011);
            break;
        case '*':
            // An ignorable destination: none of them is text of the document.
            state_.skip = true;
            break;
        default:
            break;  // \- (optional hyphen) and symbols this reader does not show
        }
    }

    Param readParam()
    {
        Param p;
        const qsizetype start = pos_;
        const bool negative = pos_ < in_.size() && in_.at(pos_) == '-';
        if (negative)
            ++pos_;
        const qsizetype digits = pos_;
        constexpr qint64 Saturated = qint64(1) << 40;
        while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_.at(pos_)))) {
            p.wide = std::min(Saturated, p.wide * 10 + (in_.at(pos_) - '0'));
            ++pos_;
        }
        if (pos_ == digits) {
            pos_ = start;  // a '-' without digits is text
            p.wide = 0;
            return p;
        }
        p.present = true;
        if (negative)
            p.wide = -p.wide;
        return p;
    }

    void controlWord()
    {
        const qsizetype start = pos_;
        while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_.at(pos_))))
            ++pos_;
        const QByteArray word = in_.mid(start, pos_ - start);
        const Param p = readParam();
        if (pos_ < in_.size() && in_.at(pos_) == ' ')
            ++pos_;  // the delimiter belongs to the word

        if (word == "bin") {
            // Binary data, never text; a length beyond the file takes the rest of it.
            pos_ += std::min<qint64>(std::max<qint64>(0, p.wide), in_.size() - pos_);
            return;
        }
        if (word == "u") {
            unicodeChar(p);
            return;
        }
        if (!p.fitsInt())
            return;  // no sensible value: the word changes nothing
        if (state_.fontTable) {
            fontTableWord(word, p.present, p.value());
            if (state_.fontTable)
                return;
        }
        if (word == "fonttbl") {
            state_.skip = state_.fontTable = true;
            fontTableDepth_ = stack_.size();
            fontTableHasGroups_ = false;
            tableFont_ = -1;
            return;
        }
        if (state_.skip)
            return;
        if (pendingFallback_ > 0) {
            --pendingFallback_;  // a control word can be the fallback of \uN too
            return;
        }
        apply(word, p.present, p.value());
    }

    // A word inside the font table: the font entries' numbers and character sets. A
    // word of the document's body there means the table's closing brace is missing.
    void fontTableWord(const QByteArray& word, bool hasParam, int param)
    {
        if (word == "f" && hasParam) {
            tableFont_ = param;
            fonts_[param] = FontCodePage{};
        } else if (word == "fcharset" && tableFont_ >= 0) {
            fonts_[tableFont_].charset = fontCharsetCodePage(param);
        } else if (word == "cpg" && tableFont_ >= 0) {
            fonts_[tableFont_].cpg = param;
        } else if (word == "par" || word == "pard" || word == "plain" || word == "sectd") {
            closeFontTable();
        }
    }

    void apply(const QByteArray& word, bool hasParam, int param)
    {
        const bool on = !hasParam || param != 0;
        const int twips = std::clamp(param, -MaxTwips, MaxTwips);
        if (skippedDestinations().contains(word))
            state_.skip = true;
        else if (word == "par" || word == "page" || word == "row" || word == "sect")
            paragraph();
        else if (word == "line")
            text(QChar::LineSeparator);
        else if (word == "tab" || word == "cell")
            text(u'\t');
        else if (word == "b")
            state_.look.bold = on;
        else if (word == "i")
            state_.look.italic = on;
        else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw")
            state_.look.underline = on;
        else if (word == "ulnone")
            state_.look.underline = false;
        else if (word == "fs")
            state_.look.halfPoints = std::clamp(param, 0, MaxHalfPoints);
        else if (word == "f")
            state_.font = hasParam ? param : -1;
        else if (word == "plain") {
            state_.look = CharLook{};
            state_.font = -1;
        } else if (word == "pard") {
            state_.align = Qt::AlignLeft;
            state_.leftIndent = state_.firstIndent = state_.spaceBefore = state_.spaceAfter = 0;
        } else if (word == "li")
            state_.leftIndent = twips;
        else if (word == "fi")
            state_.firstIndent = twips;
        else if (word == "sb")
            state_.spaceBefore = twips;
        else if (word == "sa")
            state_.spaceAfter = twips;
        else if (word == "ql")
            state_.align = Qt::AlignLeft;
        else if (word == "qc")
            state_.align = Qt::AlignHCenter;
        else if (word == "qr")
            state_.align = Qt::AlignRight;
        else if (word == "qj")
            state_.align = Qt::AlignJustify;
        else if (word == "uc")
            state_.fallbackChars = std::clamp(param, 0, MaxFallbackChars);
        else if (word == "ansicpg")
            ansiCodePage_ = param;
        else if (word == "mac")
            charsetCodePage_ = 10000;
        else if (word == "pc")
            charsetCodePage_ = 437;
        else if (word == "pca")
            charsetCodePage_ = 850;
        else if (word == "deff")
            defaultFont_ = param;
        else if (word == "emdash")
            text(0x2014);
        else if (word == "endash")
            text(0x2013);
        else if (word == "lquote")
            text(0x2018);
        else if (word == "rquote")
            text(0x2019);
        else if (word == "ldblquote")
            text(0x201C);
        else if (word == "rdblquote")
            text(0x201D);
        else if (word == "bullet")
            text(0x2022);
        else if (word == "emspace" || word == "enspace" || word == "qmspace")
            text(u' ');
        // Any other control word changes nothing this reader shows.
    }
};

} // namespace

bool readRtf(const QByteArray& rtf, QTextDocument& document, QString* error)
{
    if (!rtf.trimmed().startsWith("{\\rtf")) {
        if (error)
            *error = QStringLiteral("файл не в формате RTF");
        return false;
    }
    // Nothing of the reading is to be undone; keeping it would only cost memory.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    const bool whole = RtfParser(rtf, document).run();
    if (!whole) {
        document.clear();
        if (error)
            *error = QStringLiteral("в файле больше %1 абзацев и смен оформления текста или больше %2 знаков")
                         .arg(MaxRtfPieces)
                         .arg(MaxRtfCharacters);
    }
    document.setUndoRedoEnabled(undo);
    return whole;
}
