// libFuzzer entry point: arbitrary bytes through the ICC profile factory and every tag reader, and
// one tag edit (re-serialisation) on whatever opens. Profiles come from users and other programs;
// nothing here may read outside the data. Run with scripts/fuzz.sh over the seeds in corpus_icc:
//   scripts/fuzz.sh fuzz_IccProfile 600 src/qmrk_Color/fuzz/corpus_icc

#include "qmrk_ColorProfileIF.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    std::unique_ptr<qmrk_ColorProfileIF> p(qmrk_ColorProfileIF::createProfile(bytes));
    if (!p)
        return 0;
    using P = qmrk_ColorProfileIF;
    (void)p->description();
    (void)p->privateData();
    (void)p->dataColorSpace();
    double m[3][3];
    (void)p->getColorants(m);
    std::vector<int> curves[3];
    double gammas[3];
    bool isGamma[3], isLstar[3];
    (void)p->getTRCs(curves, gammas, isGamma, isLstar);
    (void)p->getMatrixTag(P::eTag_chromaticAdaptation, m);
    QString text;
    (void)p->getTextTag(P::eTag_copyright, text);
    const quint32 tags[] = {qmrk_sig("desc"), qmrk_sig("wtpt"), qmrk_sig("A2B0"), qmrk_sig("rTRC"), qmrk_sig("targ")};
    for (quint32 tag : tags) {
        quint32 n = 0;
        int status = 0;
        if (p->getProfileTag(tag, &n, nullptr, &status) && n < (1u << 24)) {
            std::vector<char> buf(n + 1);
            (void)p->getProfileTag(tag, &n, buf.data(), &status);
        }
    }
    qmrk_ColorimetryIF::xyzColor w;
    int status = 0;
    if (p->getXYZTag(P::eTag_mediaWhitePoint, w, &status)) {
        w.X *= 0.5;
        (void)p->setXYZTag(P::eTag_mediaWhitePoint, w, &status);
        (void)p->description();
    }
    (void)p->setTRCTag(P::eTag_redTRC, 1.8);
    std::unique_ptr<qmrk_ColorProfileIF> copy(qmrk_ColorProfileIF::createProfile(*p));
    return 0;
}
