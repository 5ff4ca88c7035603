// libFuzzer target: a target load as the job runs it (reference pass 1, definition, reference
// pass 2, lightness correction) over arbitrary text. The input is split at its first form feed
// into the reference text and the definition text; without one, both are the whole input. Every
// load must end in one of the loaders' codes, with the patch list and its counts consistent.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "PatchIF.h"
#include "Target.h"

namespace {

void silent(QtMsgType, const QMessageLogContext&, const QString&) {}

bool knownCode(int code) { return code == 0 || code == 5 || code == 6 || code == 7 || code == 9 || code == 10; }

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qInstallMessageHandler(silent);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const int split = bytes.indexOf('\f');
    const QString reference = QString::fromLatin1(split < 0 ? bytes : bytes.left(split));
    const QString definition = QString::fromLatin1(split < 0 ? bytes : bytes.mid(split + 1));

    Target target;
    target.rows(4);
    target.columns(6);
    int code = target.loadReferenceFromISO12642(reference, 1);
    if (!knownCode(code)) abort();
    if (code == 0) {
        code = target.loadDefFromISO12642(definition);
        if (!knownCode(code)) abort();
    }
    if (code == 0) {
        if (target.definitionLines() != target.referenceLines()) abort();
        code = target.loadReferenceFromISO12642(reference, 2);
        if (!knownCode(code)) abort();
        // Every patch's colour is readable and finite.
        for (unsigned i = 0; PatchIF* p = target.patch(i); ++i) {
            for (int k = 0; k < 3; ++k)
                if (!std::isfinite(p->lab(k)) || !std::isfinite(p->xyz(k))) abort();
            if (p->hasSpectrum() && (p->spMin() != 400 || p->spMax() != 700 || p->spInc() != 10)) abort();
        }
        target.ACRCorrectLightness();
        // A copy shares the patches and outlives its source.
        Target copy(target);
        target = Target();
        for (unsigned i = 0; PatchIF* p = copy.patch(i); ++i) p->scaleSpect(0.5);
    }
    return 0;
}
