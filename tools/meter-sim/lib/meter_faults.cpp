/*
 * Turns fault descriptions such as "split=4:50,code=0x10,count=2" into MeterFault records and
 * keeps the active ones in a mutex-guarded list. parseFault reads the kind and its optional value
 * from the first comma-separated item, then the code/after/count modifiers from the rest.
 * FaultPlan's add, clear and faults manage the list. take, called once per request, folds every
 * matching fault into one FaultEffect and counts their uses down; calling it twice for one request
 * would use up faults twice.
 */
#include "meter_faults.h"
#include "meter_protocol.h"

namespace {

// Accepts decimal, or hexadecimal with a 0x/0X prefix, within [low, high]; out is left unchanged
// on failure. For example, "0x1F" with 0..255 gives 31, and "300" with 0..255 fails.
bool parseNumber(const QString& text, int& out, int low, int high)
{
    bool ok = false;
    const int v = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? text.mid(2).toInt(&ok, 16)
                                                                             : text.toInt(&ok, 10);
    if (!ok || v < low || v > high)
        return false;
    out = v;
    return true;
}

// Sets f.kind before checking the value, but parseFault discards f when this returns false. Any
// omitted value keeps the MeterFault default. For two-part values such as split=4:50, a third part
// ("4:50:1") is rejected.
bool parseKind(const QString& name, const QString& value, MeterFault& f)
{
    const QStringList parts = value.split(QLatin1Char(':'));
    if (name == QLatin1String("silence")) {
        f.kind = FaultKind::Silence;
        return value.isEmpty();
    }
    if (name == QLatin1String("checksum")) {
        f.kind = FaultKind::BadChecksum;
        return value.isEmpty();
    }
    if (name == QLatin1String("split")) {
        f.kind = FaultKind::SplitReply;
        if (value.isEmpty())
            return true;
        return parts.size() <= 2 && parseNumber(parts[0], f.chunkSize, 1, 255)
            && (parts.size() < 2 || parseNumber(parts[1], f.gapMs, 0, 60000));
    }
    if (name == QLatin1String("stray")) {
        f.kind = FaultKind::StrayBytes;
        if (value.isEmpty())
            return true;
        // fromHex skips characters that are not hex digits, so the bytes are re-encoded and
        // compared with the lowercased input to reject such text. "FF0A" round-trips to "ff0a" and
        // is accepted; "zz" decodes to nothing and fails.
        const QByteArray hex = parts[0].toLatin1();
        f.strayBytes = QByteArray::fromHex(hex);
        return parts.size() <= 2 && !f.strayBytes.isEmpty() && f.strayBytes.toHex() == hex.toLower()
            && (parts.size() < 2 || parseNumber(parts[1], f.strayGapMs, 0, 60000));
    }
    if (name == QLatin1String("error")) {
        f.kind = FaultKind::ErrorReply;
        int code = 0;
        // error has no default: a bare "error" fails because parsing an empty value fails.
        if (!parseNumber(value, code, 0, 255))
            return false;
        f.errorCode = static_cast<std::uint8_t>(code);
        return true;
    }
    if (name == QLatin1String("late")) {
        f.kind = FaultKind::LateReply;
        return value.isEmpty() || parseNumber(value, f.delayMs, 0, 600000);
    }
    if (name == QLatin1String("keep")) {
        f.kind = FaultKind::KeepOld;
        return value.isEmpty();
    }
    if (name == QLatin1String("flip")) {
        f.kind = FaultKind::FlipBit;
        if (value.isEmpty())
            return true;
        return parts.size() <= 2 && parseNumber(parts[0], f.flipByte, 0, 255)
            && (parts.size() < 2 || parseNumber(parts[1], f.flipBit, 0, 7));
    }
    // An unknown kind name ends up here.
    return false;
}

}  // namespace

std::optional<MeterFault> parseFault(const QString& faultText, QString* error)
{
    const auto fail = [&](const QString& what) -> std::optional<MeterFault> {
        if (error)
            *error = QStringLiteral("bad fault \"%1\": %2").arg(faultText, what);
        return std::nullopt;
    };
    // QString::split always yields at least one item, even for empty text, so items[0] exists. An
    // empty fault text then fails as an unknown kind.
    const QStringList items = faultText.split(QLatin1Char(','));
    MeterFault f;
    const QString head = items[0].trimmed();
    // Only the first '=' separates the name from its value. A kind with no '=' gets an empty
    // value, which selects its defaults.
    const qsizetype eq = head.indexOf(QLatin1Char('='));
    const QString name = eq < 0 ? head : head.left(eq);
    if (!parseKind(name, eq < 0 ? QString() : head.mid(eq + 1), f))
        return fail(QStringLiteral("expected silence, checksum, split[=SIZE[:GAPMS]], stray[=HEX[:GAPMS]], "
                                   "error=CODE, late[=MS], keep or flip[=BYTE[:BIT]]"));
    // Modifiers may come in any order, and a repeated one overrides the earlier one. Keys are
    // case-sensitive and need their '=' directly attached; anything else fails the whole fault.
    for (qsizetype i = 1; i < items.size(); ++i) {
        const QString item = items[i].trimmed();
        int value = 0;
        if (item.startsWith(QLatin1String("code=")) && parseNumber(item.mid(5), value, 0, 255))
            f.functionCode = static_cast<std::uint8_t>(value);
        else if (item.startsWith(QLatin1String("count=")) && parseNumber(item.mid(6), value, 1, 1000000))
            f.count = value;
        else if (item.startsWith(QLatin1String("after=")) && parseNumber(item.mid(6), value, 0, 1000000))
            f.after = value;
        else
            return fail(QStringLiteral("expected code=C, after=K or count=N after the kind"));
    }
    return f;
}

void FaultPlan::add(const MeterFault& fault)
{
    std::lock_guard lock(mutex_);
    faults_.append(fault);
}

void FaultPlan::clear()
{
    std::lock_guard lock(mutex_);
    faults_.clear();
}

// Returns a copy taken under the lock, so the caller can inspect it while the server keeps taking.
QList<MeterFault> FaultPlan::faults() const
{
    std::lock_guard lock(mutex_);
    return faults_;
}

// Every matching fault contributes, so effects combine. Delays add up: late=300 plus late=200
// gives 500 ms. Stray bytes are concatenated. For split, error and flip, the later fault in the
// list overrides the earlier one.
FaultEffect FaultPlan::take(std::uint8_t code)
{
    std::lock_guard lock(mutex_);
    FaultEffect e;
    for (MeterFault& f : faults_) {
        // A fault with no uses left, or one tied to another function code, is neither applied nor
        // counted down.
        if (f.count == 0 || (f.functionCode && *f.functionCode != code))
            continue;
        const bool storeFault = f.kind == FaultKind::KeepOld || f.kind == FaultKind::FlipBit;
        // keep and flip skip reads entirely, so reads consume neither their after nor their count.
        if (storeFault && !isWriteFunction(code))
            continue;
        // A matching request that is still within the fault's after count passes untouched by this
        // fault and only brings the fault closer to starting.
        if (f.after > 0) {
            --f.after;
            continue;
        }
        switch (f.kind) {
        case FaultKind::Silence: e.silence = true; break;
        case FaultKind::BadChecksum: e.badChecksum = true; break;
        case FaultKind::SplitReply: e.chunkSize = f.chunkSize; e.chunkGapMs = f.gapMs; break;
        case FaultKind::StrayBytes: e.stray += f.strayBytes; e.strayGapMs = f.strayGapMs; break;
        case FaultKind::ErrorReply: e.errorCode = f.errorCode; break;
        case FaultKind::LateReply: e.extraDelayMs += f.delayMs; break;
        case FaultKind::KeepOld: e.keepOld = true; break;
        case FaultKind::FlipBit: e.flipByte = f.flipByte; e.flipBit = f.flipBit; break;
        }
        // A count of -1 is never decremented, so such a fault is never removed.
        if (f.count > 0)
            --f.count;
    }
    // Used-up faults are removed only after the loop, because removing them inside the range-for
    // would invalidate it.
    faults_.removeIf([](const MeterFault& f) { return f.count == 0; });
    return e;
}
