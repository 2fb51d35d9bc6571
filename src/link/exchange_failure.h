#pragma once
// What ended an exchange with the meter: the request that failed and how. The engine
// hands it to the window before it drops the queue, so the operator can be told what
// the meter said rather than only that something went wrong.
#include <QString>
#include <cstdint>

struct ExchangeFailure {
    enum class Kind {
        Refused,   // the meter answered with an error reply
        Faulty,    // a reply arrived but was not valid (checksum, length, wrong code)
        TimedOut,  // no complete reply within the time-out
        PortLost,      // the port went away under the exchange
        Disconnected,  // the operator closed the connection
        NumberUnknown, // a password request could not be built: the meter's number is not known
        MeterReplaced, // the meter on the line is not the one the write was started for;
                       // `text`: its number and the expected one
    };
    std::uint8_t code = 0;  // function code of the failed request
    Kind kind = Kind::TimedOut;
    QString text;  // the fault text of a refused or faulty reply
};
