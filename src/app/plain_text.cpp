#include "app/plain_text.h"
#include <QLabel>
#include <QTextDocument>

QLabel* plainLabel(QLabel* label)
{
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString plainToolTip(const QString& text)
{
    // A tool tip shows text that does not look like markup as it is; text that does is
    // escaped inside markup of our own, which shows it as it is too.
    if (!Qt::mightBeRichText(text))
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}
