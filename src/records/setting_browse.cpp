/*
 * Supplies the fixed column list of the local settings grid, the yes/no text of its computed
 * summer-time column and the status-bar row count; the column list is the only state, built once.
 */
#include "records/setting_browse.h"

const std::vector<SettingGridColumn>& settingGridColumns()
{
    // Built on the first call and shared afterwards. The order is the grid's left-to-right order.
    static const std::vector<SettingGridColumn> columns = {
        {"DATE_REC", "Дата зап."},     {"TIME_REC", "Время зап."},   {"C_NUMBER", "Номер"},
        {"VERSION", "Версия"},         {"TURN_ON", "Время вкл."},    {"NCORRECT", "Счет. корр."},
        {"C_DATE", "Дата"},            {"C_TIME", "Время"},          {"STATUS", "Статус"},
        {"Sumer_correct", "Летн. время"}, {"CORRECT", "Коррекция"},  {"PASS", "Пароль"},
        {"INDICATOR", "Индикатор"},    {"T_1_1", "Т1 (1 число)"},    {"T_1_C", "Т1 (тек.)"},
        {"T_2_1", "Т2 (1 число)"},     {"T_2_C", "Т2 (тек.)"},       {"T_3_1", "Т3 (1 число)"},
        {"T_3_C", "Т3 (тек.)"},        {"ZONE_0", "Зона"},           {"TIME_0", "Время"},
        {"ZONE_1", "Зона"},            {"TIME_1", "Время"},          {"ZONE_2", "Зона"},
        {"TIME_2", "Время"},           {"ZONE_3", "Зона"},           {"TIME_3", "Вреия"},
        {"ZONE_4", "Зона"},            {"TIME_4", "Время"},          {"ZONE_5", "Зона"},
        {"TIME_5", "Время"},           {"ACCOUNT_D", "Расч. день"},  {"ACCOUNT_H", "Расч. час"},
    };
    return columns;
}

QString sumerCorrectText(const DbField& summer)
{
    // NULL gives empty text, unlike false, which gives "нет".
    if (summer.isNull())
        return QString();
    return summer.asBoolean() ? QStringLiteral("да") : QStringLiteral("нет");
}

QString settingRowCountText(int count)
{
    // The leading space is part of the text.
    return QStringLiteral(" Записей: %1").arg(count);
}
