// Prints the keys file's settings as the program checks them, one a line
// ("handshakeKey 16 hex", "pollToken 7 letters"), for the install test
// that holds the man page to them.
#include "protocolkeys.h"

#include <cstdio>

int main()
{
    for (const ProtocolKeyField &field : ProtocolKeys::kKeyTable)
        std::printf("%s %d %s\n", field.name, field.length, field.hex ? "hex" : "letters");
    return 0;
}
