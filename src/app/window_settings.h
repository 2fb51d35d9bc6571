#pragma once
// The window's settings controls as plain values: what a finished write records, and
// the rows of the tariff-zone table by zone.
#include "records/written_settings.h"
#include <QString>

class MeterSession;
class QTableWidget;
class TFormMain;

// The settings that a finished write into the meter of `session` records: the
// operator's choices as the controls hold them now, the meter's values from `session`.
WrittenSettings writtenSettingsOf(const TFormMain& w, const MeterSession& session);

// The tariff of a zone as its text; empty when the zone has no row.
QString zoneTariffText(const QTableWidget* editor, int zone);
// Sets the tariff of a zone, adding its row (key not editable) when missing.
void setZoneTariffText(QTableWidget* editor, int zone, const QString& text);
