#pragma once
// The window's settings controls as plain values: what a finished write records, and
// the rows of the tariff-zone table by zone.
#include "programming/settings_write.h"
#include "records/written_settings.h"
#include "session/meter_data.h"
#include <QString>

class QTableWidget;

// The settings that a finished write records: the operator's choices as the write took
// them when it started (`input`), the meter's values as the session decoded them.
WrittenSettings writtenSettingsOf(const SettingsWriteInput& input, const MeterData& meter);

// Sets the tariff of a zone, adding its row (key not editable) when missing.
void setZoneTariffText(QTableWidget* editor, int zone, const QString& text);
