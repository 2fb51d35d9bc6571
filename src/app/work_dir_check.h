#pragma once
// What start-up looks at in the working directory and the configuration file before it
// trusts them: on a machine several users share, another user must not be able to plant
// the marker file, the local table or the help file, nor read the database password.
#include <QList>
#include <QString>
#include <sys/types.h>

inline constexpr const char* MarkerFileName = "SettingSql.kvr";
inline constexpr const char* LocalTableFileName = "Setting.DBF";

// A file of the working directory that start-up does not take as the user's own.
struct UntrustedFile {
    enum Kind { OtherOwner, SymbolicLink };
    QString path;
    QString owner;  // the owner's login (or number)
    Kind kind = OtherOwner;
};

struct WorkDirCheck {
    // The directory is writable by others and the sticky bit does not keep them from
    // removing or renaming the files in it.
    bool openToOthers = false;
    QString directoryOwner;
    QList<UntrustedFile> files;  // Setting.DBF, SettingSql.kvr, the help file

    bool markerTrusted() const;
    bool clean() const { return !openToOthers && files.isEmpty(); }
};

// Looks at `dir` and the three files in it, without following links. A file counts as
// the user's own when `self` or root owns it.
WorkDirCheck checkWorkDir(const QString& dir, uid_t self);

// The warning box's text: each finding with its file, owner and what to do; empty when
// the check is clean.
QString workDirWarningText(const QString& dir, const WorkDirCheck& check);

// True when a marker file of the user's own (or root's) is in `dir`: a file that is no
// link and no directory. Looked at without following a link or opening the file.
bool markerFilePresent(const QString& dir, uid_t self);

// The login of `uid`, or its number where the system knows no login for it.
QString ownerName(uid_t uid);

// True when the configuration file `path` is readable by others and holds a password:
// a non-empty "Password=" or "PWD=" anywhere in it (a value of its own or inside
// an ODBC connection string).
bool configExposesPassword(const QString& path);

// The warning box's text for such a configuration file.
QString configPasswordWarningText(const QString& path);
