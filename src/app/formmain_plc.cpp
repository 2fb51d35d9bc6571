// PLC modem group, address and routes. Placeholders.
#include "app/formmain.h"

void TFormMain::BtnWriteAddressClick() {}

void TFormMain::BtnWriteRouteClick() {}

void TFormMain::ButtonDelRouteClick() {}

void TFormMain::WirePlc() {}

void TFormMain::RouteReply(const QByteArray&) {}
