/*
 * Converts event sets to the event word and named rates to baud, and implements the copying and
 * change notification of the settings records. Each assignment between distinct records copies
 * every field, then notifies once through Changed. The buffer record also exposes, during that
 * callback only, whether the sizes and limits stayed the same.
 */
#include "serial/vacomm_settings.h"
#include <iterator>

std::uint32_t eventBitOf(TVaCommEvent event)
{
    switch (event) {
    case ceBreak: return VaEv::Break;
    case ceCts: return VaEv::Cts;
    case ceDsr: return VaEv::Dsr;
    case ceError: return VaEv::Err;
    case ceRing: return VaEv::Ring;
    case ceRlsd: return VaEv::Rlsd;
    case ceRxChar: return VaEv::RxChar;
    case ceTxEmpty: return VaEv::TxEmpty;
    case ceRxFlag: return VaEv::RxFlag;
    case cePErr: return VaEv::PErr;
    case ceRx80Full: return VaEv::Rx80Full;
    case ceEvent1: return VaEv::Event1;
    case ceEvent2: return VaEv::Event2;
    }
    return 0;
}

std::uint32_t eventMaskOf(TVaCommEvents events, bool directWrite)
{
    std::uint32_t mask = 0;
    // Walks every ordinal from ceBreak to ceEvent2. For example, {ceRxChar, ceTxEmpty} gives
    // 0x1|0x4, and without directWrite that becomes 0x1.
    for (int e = ceBreak; e <= ceEvent2; ++e) {
        if (events.contains(TVaCommEvent(e)))
            mask |= eventBitOf(TVaCommEvent(e));
    }
    if (!directWrite)
        mask &= ~VaEv::TxEmpty;
    return mask;
}

int baudOf(TVaBaudrate rate)
{
    // Indexed by the TVaBaudrate ordinal, so this order must match the enumeration: brUser gives
    // 0, and br9600 (ordinal 7) gives 9600.
    static constexpr int speeds[] = {0,     110,   300,   600,    1200,   2400,   4800,   9600,
                                     14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000};
    const int index = static_cast<int>(rate);
    return index >= 0 && index < int(std::size(speeds)) ? speeds[index] : 0;
}

void TVaBuffers::set(int& field, int v, bool timeout)
{
    field = v;
    // The flag is readable by the owner only while Changed runs its callback, and it is cleared
    // right after.
    timeoutsOnly_ = timeout;
    Changed();
    timeoutsOnly_ = false;
}

void TVaBuffers::copyFields(const TVaBuffers& o)
{
    readSize_ = o.readSize_;
    writeSize_ = o.writeSize_;
    readTimeout_ = o.readTimeout_;
    writeTimeout_ = o.writeTimeout_;
    xonLimit_ = o.xonLimit_;
    xoffLimit_ = o.xoffLimit_;
}

TVaBuffers& TVaBuffers::operator=(const TVaBuffers& other)
{
    // Self-assignment returns without notifying.
    if (this == &other)
        return *this;
    // Compared before copyFields, so the old values are still in place; this is also true when
    // nothing differs at all.
    timeoutsOnly_ = readSize_ == other.readSize_ && writeSize_ == other.writeSize_
        && xonLimit_ == other.xonLimit_ && xoffLimit_ == other.xoffLimit_;
    copyFields(other);
    Changed();
    timeoutsOnly_ = false;
    return *this;
}

void TVaEventChars::copyFields(const TVaEventChars& o)
{
    xon_ = o.xon_;
    xoff_ = o.xoff_;
    error_ = o.error_;
    event_ = o.event_;
    eof_ = o.eof_;
}

TVaEventChars& TVaEventChars::operator=(const TVaEventChars& other)
{
    if (this != &other) {
        copyFields(other);
        Changed();
    }
    return *this;
}

void TVaFlowControl::copyFields(const TVaFlowControl& o)
{
    outCtsFlow_ = o.outCtsFlow_;
    outDsrFlow_ = o.outDsrFlow_;
    controlDtr_ = o.controlDtr_;
    controlRts_ = o.controlRts_;
    xonXoffOut_ = o.xonXoffOut_;
    xonXoffIn_ = o.xonXoffIn_;
    dsrSensitivity_ = o.dsrSensitivity_;
    txContinueOnXoff_ = o.txContinueOnXoff_;
}

TVaFlowControl& TVaFlowControl::operator=(const TVaFlowControl& other)
{
    if (this != &other) {
        copyFields(other);
        Changed();
    }
    return *this;
}
