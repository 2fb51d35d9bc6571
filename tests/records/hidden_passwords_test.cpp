// Passwords in connection strings and in what drivers say about them.
#include "records/hidden_passwords.h"
#include <gtest/gtest.h>

TEST(HiddenPasswords, EveryPasswordValueIsHiddenWhateverItsQuoting)
{
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"DRIVER={x};SERVER=db;UID=line3;PWD=secret", "DRIVER={x};SERVER=db;UID=line3;PWD=***"},
        {"DSN=plant;pwd=secret;DATABASE=d", "DSN=plant;pwd=***;DATABASE=d"},
        {"Password = {se;cr}}et};Database=d", "Password = ***;Database=d"},
        {"PASSWORD={unterminated;Database=d", "PASSWORD=***"},
        {"host=db password='se cr\\'et' dbname=d", "host=db password=*** dbname=d"},
        {"host=db password=secret dbname=d", "host=db password=***"},  // to the end: more, not less
        {"UID=a;PWD=one\nSERVER=b;PWD=two", "UID=a;PWD=***\nSERVER=b;PWD=***"},
        {"PWD=;UID=a", "PWD=***;UID=a"},
        // Not a password attribute: left as it is.
        {"password authentication failed for user \"line3\"", "password authentication failed for user \"line3\""},
        {"OLDPWD=/home/a;MYPASSWORD=x", "OLDPWD=/home/a;MYPASSWORD=x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withPasswordsHidden(QString::fromUtf8(c.text)).toStdString(), c.shown) << c.text;
}
