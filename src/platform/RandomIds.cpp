// The random values of the safe writer: the ids of entries and temporaries, and the tokens of the
// files a save as new claims its name with, from the system's random source.
#include "FileBesideParts.h"

#include <QRandomGenerator>

#include <sys/random.h>

namespace vx_platform::beside {

quint32 freshId()
{
    quint32 id = 0;
    if (getrandom(&id, sizeof id, 0) == ssize_t(sizeof id))
        return id;
    return QRandomGenerator::global()->generate();
}

QByteArray freshToken()
{
    quint32 words[4];
    if (getrandom(words, sizeof words, 0) != ssize_t(sizeof words))
        for (quint32& word : words)
            word = QRandomGenerator::global()->generate();
    return QByteArray(reinterpret_cast<const char*>(words), int(sizeof words)).toHex();
}

} // namespace vx_platform::beside
