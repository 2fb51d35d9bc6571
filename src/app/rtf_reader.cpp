/*
 * Parses RTF bytes into a QTextDocument in one forward pass of RtfParser. Braces push and pop
 * GroupState, so any formatting ends with its group. Escapes and control words either change that
 * state or emit characters. Characters collect in run_ under one char format, and flush inserts
 * them at the cursor when the format changes or a paragraph ends. A paragraph's block format is
 * set only when the paragraph ends, and finish removes the empty block that a trailing paragraph
 * mark leaves.
 */
#include "app/rtf_reader.h"
#include "programming/cp1251.h"
#include <QList>
#include <cctype>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Destinations whose content is not text of the document.
const QSet<QByteArray>& skippedDestinations()
{
    // A function-local static, built once on first use. Meeting any of these words marks the
    // current group as skipped until it closes.
    static const QSet<QByteArray> words = {
        "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf",
        "footer", "footerl", "footerr", "footerf", "footnote", "listtable", "listoverridetable", "rsidtbl",
        "generator", "xmlnstbl", "themedata", "colorschememapping", "latentstyles", "datastore", "fldinst",
        "pgdsctbl", "filetbl", "revtbl", "bkmkstart", "bkmkend", "nonshppict", "shp", "template", "userprops"};
    return words;
}

// The state a group opens with and restores when it closes.
struct GroupState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // \fs counts half-points, so \fs24 is a 12-point font.
    int halfPoints = 0;  // 0: the document's own size
    int fallbackChars = 1;  // \ucN: characters that follow \uN as its fallback
    Qt::Alignment align = Qt::AlignLeft;
    // Paragraph indents and spacing in twips (1/1440 inch).
    int leftIndent = 0;
    int firstIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    bool skip = false;  // inside a destination that is not shown
};

class RtfParser {
public:
    // Keeps references to the input and the document, so both must outlive the parser. The cursor
    // starts at the document's beginning.
    RtfParser(const QByteArray& in, QTextDocument& document) : in_(in), document_(document), cursor_(&document) {}

    void run()
    {
        while (pos_ < in_.size()) {
            const char c = in_.at(pos_++);
            switch (c) {
            case '{':
                // Opening a group saves the current state, and the group goes on with that state
                // unchanged.
                stack_.append(state_);
                break;
            case '}':
                if (!stack_.isEmpty())
                    state_ = stack_.takeLast();
                pendingFallback_ = 0;
                break;
            case '\\':
                escape();
                break;
            case '\r':
            case '\n':
                break;  // line breaks of the file itself mean nothing
            default:
                byteChar(c);
            }
        }
        finish();
    }

private:
    const QByteArray& in_;
    QTextDocument& document_;
    QTextCursor cursor_;
    qsizetype pos_ = 0;
    QList<GroupState> stack_;
    GroupState state_;
    int pendingFallback_ = 0;
    // Set by \ansicpg1252. Otherwise bytes above 0x7F are read as code page 1251.
    bool ansi1252_ = false;
    QString run_;  // text not yet inserted, all in runFormat_
    QTextCharFormat runFormat_;

    QTextCharFormat format() const
    {
        QTextCharFormat f;
        f.setFontWeight(state_.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(state_.italic);
        f.setFontUnderline(state_.underline);
        // With no \fs in effect the point size is left unset, so the document's default size
        // applies.
        if (state_.halfPoints > 0)
            f.setFontPointSize(state_.halfPoints / 2.0);
        return f;
    }

    void flush()
    {
        if (!run_.isEmpty())
            cursor_.insertText(run_, runFormat_);
        run_.clear();
    }

    void text(QChar c)
    {
        if (state_.skip)
            return;
        if (pendingFallback_ > 0) {
            --pendingFallback_;
            return;
        }
        const QTextCharFormat f = format();
        // A new run starts only when the format differs, so consecutive characters in one format
        // go in with a single insertText call.
        if (f != runFormat_) {
            flush();
            runFormat_ = f;
        }
        run_ += c;
    }

    void byteChar(char b)
    {
        const auto u = static_cast<unsigned char>(b);
        if (u < 0x80 || ansi1252_)
            text(QChar(char16_t(u)));  // 1252 differs from Latin-1 only in 0x80..0x9F
        else
            text(cp1251Char(b));
    }

    // A twip as a pixel of a 96 dpi screen.
    static qreal pixels(int twips) { return twips / 15.0; }

    // The paragraph's own format, set when it ends (RTF gives it anywhere inside).
    void formatParagraph()
    {
        QTextBlockFormat block = cursor_.blockFormat();
        block.setAlignment(state_.align);
        // Negative indents and spacing are clamped to 0. Only the first-line indent may stay
        // negative, which gives a hanging indent. At 15 twips a pixel, \li720 gives 48 pixels.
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
        // The pending run is inserted before the block is formatted and split, so that text stays
        // in the paragraph that ends.
        flush();
        formatParagraph();
        // The new block inherits the cursor's block format. formatParagraph overwrites that format
        // when the new paragraph ends.
        cursor_.insertBlock();
    }

    void finish()
    {
        flush();
        // The last paragraph has no mark after it, so its format is set here.
        formatParagraph();
        // The paragraph mark that ends the last paragraph leaves an empty one behind.
        const QTextBlock last = document_.lastBlock();
        // A block's length counts its closing separator, so a length of 1 means an empty block.
        // Deleting the character before it merges that block into the previous paragraph.
        if (document_.blockCount() > 1 && last.length() <= 1) {
            QTextCursor c(last);
            c.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
            c.removeSelectedText();
        }
    }

    void escape()
    {
        // A backslash at the very end of the input is dropped.
        if (pos_ >= in_.size())
            return;
        const char c = in_.at(pos_);
        // A letter after the backslash starts a control word. Any other character is a control
        // symbol and is consumed here.
        if (std::isalpha(static_cast<unsigned char>(c))) {
            controlWord();
            return;
        }
        ++pos_;
        switch (c) {
        case '\'': {
            bool ok = false;
            // Two hex digits follow, so \'e0 gives byte 0xE0. The position moves past them even
            // when they fail to parse, and the escape is then dropped.
            const int byte = in_.mid(pos_, 2).toInt(&ok, 16);
            pos_ += 2;
            if (ok)
                byteChar(static_cast<char>(byte));
            break;
        }
        case '{':
        case '}':
        case '\\':
            text(QChar(char16_t(c)));
            break;
        case '\r':
        case '\n':
            // A backslash before a line break of the file counts as \par.
            paragraph();
            break;
        case '~':
            text(QChar(0x00A0));
            break;
        case '_':
            text(QChar(0x2011));
            break;
        case '*':
            // An ignorable destination: none of them is text of the document.
            state_.skip = true;
            break;
        default:
            break;  // \- (optional hyphen) and symbols this reader does not show
        }
    }

    void controlWord()
    {
        const qsizetype start = pos_;
        while (pos_ < in_.size() && std::isalpha(static_cast<unsigned char>(in_.at(pos_))))
            ++pos_;
        const QByteArray word = in_.mid(start, pos_ - start);
        bool hasParam = false;
        int param = 0;
        const qsizetype digits = pos_;
        if (pos_ < in_.size() && in_.at(pos_) == '-')
            ++pos_;
        while (pos_ < in_.size() && std::isdigit(static_cast<unsigned char>(in_.at(pos_))))
            ++pos_;
        // A lone minus is not a parameter. The position goes back to it, so the minus in "\b-" is
        // then read as text.
        if (pos_ > digits && !(pos_ == digits + 1 && in_.at(digits) == '-')) {
            hasParam = true;
            param = in_.mid(digits, pos_ - digits).toInt();
        } else {
            pos_ = digits;
        }
        if (pos_ < in_.size() && in_.at(pos_) == ' ')
            ++pos_;  // the delimiter belongs to the word

        if (word == "bin") {
            // \binN skips N raw bytes before the skip and fallback checks, so binary data is never
            // parsed even inside a skipped group. A negative N skips nothing.
            pos_ += qMax(0, param);  // binary data, never text
            return;
        }
        if (state_.skip)
            return;
        if (pendingFallback_ > 0) {
            --pendingFallback_;  // a control word can be the fallback of \uN too
            return;
        }
        apply(word, hasParam, param);
    }

    void apply(const QByteArray& word, bool hasParam, int param)
    {
        // A toggle word with no parameter or a non-zero one switches on. \b and \b1 set bold, and
        // \b0 clears it.
        const bool on = !hasParam || param != 0;
        // This check comes first, so a destination word always starts skipping.
        if (skippedDestinations().contains(word))
            state_.skip = true;
        else if (word == "par" || word == "page" || word == "row" || word == "sect")
            paragraph();
        else if (word == "line")
            text(QChar::LineSeparator);
        else if (word == "tab" || word == "cell")
            text(u'\t');
        else if (word == "b")
            state_.bold = on;
        else if (word == "i")
            state_.italic = on;
        else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw")
            state_.underline = on;
        else if (word == "ulnone")
            state_.underline = false;
        else if (word == "fs")
            state_.halfPoints = hasParam ? param : 0;
        else if (word == "plain") {
            // \plain resets character formatting only and leaves paragraph properties alone.
            state_.bold = state_.italic = state_.underline = false;
            state_.halfPoints = 0;
        } else if (word == "pard") {
            // \pard resets paragraph properties only and leaves character formatting alone.
            state_.align = Qt::AlignLeft;
            state_.leftIndent = state_.firstIndent = state_.spaceBefore = state_.spaceAfter = 0;
        } else if (word == "li")
            state_.leftIndent = param;
        else if (word == "fi")
            state_.firstIndent = param;
        else if (word == "sb")
            state_.spaceBefore = param;
        else if (word == "sa")
            state_.spaceAfter = param;
        else if (word == "ql")
            state_.align = Qt::AlignLeft;
        else if (word == "qc")
            state_.align = Qt::AlignHCenter;
        else if (word == "qr")
            state_.align = Qt::AlignRight;
        else if (word == "qj")
            state_.align = Qt::AlignJustify;
        else if (word == "uc")
            state_.fallbackChars = qMax(0, param);
        else if (word == "u") {
            text(QChar(char16_t(param < 0 ? param + 65536 : param)));
            pendingFallback_ = state_.fallbackChars;
        } else if (word == "ansicpg")
            ansi1252_ = param == 1252;
        else if (word == "emdash")
            text(QChar(0x2014));
        else if (word == "endash")
            text(QChar(0x2013));
        else if (word == "lquote")
            text(QChar(0x2018));
        else if (word == "rquote")
            text(QChar(0x2019));
        else if (word == "ldblquote")
            text(QChar(0x201C));
        else if (word == "rdblquote")
            text(QChar(0x201D));
        else if (word == "bullet")
            text(QChar(0x2022));
        else if (word == "emspace" || word == "enspace" || word == "qmspace")
            text(u' ');
        // Any other control word changes nothing this reader shows.
    }
};

} // namespace

// Only surrounding whitespace is tolerated around "{\rtf". The document is cleared only once the
// header is accepted, so rejected input leaves it as it was.
bool readRtf(const QByteArray& rtf, QTextDocument& document, QString* error)
{
    if (!rtf.trimmed().startsWith("{\\rtf")) {
        if (error)
            *error = QStringLiteral("файл не в формате RTF");
        return false;
    }
    document.clear();
    // The parser is a temporary, and all its work is done inside run before the statement ends.
    RtfParser(rtf, document).run();
    return true;
}
