#pragma once
// A small bar chart of the annual journal beside its grid: for each month one bar per
// tariff, so a meter's year can be checked at a glance.
#include "journals/journal_export.h"
#include <QColor>
#include <QWidget>

class JournalChart : public QWidget {
public:
    explicit JournalChart(QWidget* parent = nullptr);

    void setEnergies(const AnnualEnergies& energies);
    const AnnualEnergies& energies() const { return energies_; }

    // The colour of the bars of tariff 0..2.
    static QColor tariffColor(int tariff);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AnnualEnergies energies_{};
};
