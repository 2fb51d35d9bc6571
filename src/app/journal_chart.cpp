/*
 * Draws a chart of twelve months by three tariffs from the stored energies, with missing values
 * counted as zero. setEnergies repaints only when the values change. paintEvent scales every bar
 * against the largest value found, puts the legend on the first line and the top value above the
 * plot, and writes a month initial under each slot.
 */
#include "app/journal_chart.h"
#include "journals/journal_replies.h"
#include <QLocale>
#include <QPainter>
#include <algorithm>

JournalChart::JournalChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ChartJour"));
    setAccessibleName(QStringLiteral("Диаграмма годового журнала"));
    setAccessibleDescription(QStringLiteral("Энергия по месяцам, по тарифам, кВт·ч"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void JournalChart::setEnergies(const AnnualEnergies& energies)
{
    // Setting data equal to the current data causes no repaint.
    if (energies == energies_)
        return;
    energies_ = energies;
    update();
}

QColor JournalChart::tariffColor(int tariff)
{
    static const QColor colors[3] = {QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c)};
    // A tariff outside 0..2 is clamped, so 5 gets the third colour and -1 the first.
    return colors[std::clamp(tariff, 0, 2)];
}

QSize JournalChart::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(QStringLiteral("нояб.")) * 12, fontMetrics().height() * 12};
}

QSize JournalChart::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(u'0') * 36, fontMetrics().height() * 6};
}

void JournalChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().base());
    const QFontMetrics fm = fontMetrics();
    const int line = fm.height();

    // top stays 0 when every value is empty or zero; the plot then shows "нет данных" and draws no
    // bars.
    double top = 0;
    for (const auto& month : energies_)
        for (const auto& e : month)
            top = std::max(top, e.value_or(0));

    // Legend on the first line, month initials under the bars, the scale's top value
    // at the upper left.
    int x = 4;
    for (int t = 0; t < 3; ++t) {
        p.fillRect(x, line / 4, line / 2, line / 2, tariffColor(t));
        x += line / 2 + 4;
        const QString name = QStringLiteral("%1 тариф").arg(t + 1);
        p.setPen(palette().text().color());
        p.drawText(x, fm.ascent(), name);
        x += fm.horizontalAdvance(name) + line;
    }
    // Above the plot, two lines plus 4 px are left for the legend and the scale label; below it,
    // one line plus 2 px is left for the month initials.
    const QRect plot = rect().adjusted(4, line + 4 + line, -4, -line - 2);
    // In an area too small for a plot, only the legend is drawn.
    if (plot.width() < 24 || plot.height() < 4)
        return;
    p.drawText(plot.left(), plot.top() - 2, top > 0 ? QLocale().toString(top, 'f', 1) + QStringLiteral(" кВт·ч")
                                                    : QStringLiteral("нет данных"));
    p.setPen(palette().mid().color());
    p.drawLine(plot.bottomLeft(), plot.bottomRight());

    const double slot = plot.width() / 12.0;
    // Each slot holds three bars side by side with 3 px to spare: a 600 px plot gives slots of 50
    // and bars of about 15.7, never less than 1.
    const double bar = std::max(1.0, (slot - 3) / 3);
    for (int m = 0; m < 12; ++m) {
        const double left = plot.left() + m * slot + 1;
        for (int t = 0; t < 3; ++t) {
            const double value = energies_[std::size_t(m)][std::size_t(t)].value_or(0);
            if (value <= 0 || top <= 0)
                continue;
            // A small positive value still gets a bar at least 1 px high; the largest value fills
            // the plot's full height.
            const double height = std::max(1.0, plot.height() * value / top);
            p.fillRect(QRectF(left + t * bar, plot.bottom() - height, bar, height), tariffColor(t));
        }
        p.setPen(palette().text().color());
        const QString month = journalMonthName(m).left(1);
        p.drawText(QRectF(left, plot.bottom() + 1, slot - 2, line), Qt::AlignHCenter | Qt::AlignTop, month);
    }
}
