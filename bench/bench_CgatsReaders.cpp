// bench-libs: charts qmrk_Color
// Readers of outside files on the hostile inputs at full size: the CGATS repair filter on 100,000
// KEYWORD lines and on a 10 MB format line of 10^6 columns, the dialect parser on 64 KiB of
// spectrum blocks, and the DNG camera profile reader on 65,535 entries of one tag sharing one
// 64 KiB block. Each once took from a minute to several; reports the time of one read.

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QByteArray>
#include <QtGlobal>

#include <cstring>
#include <string>

#include "CgatsFilter.h"
#include "DcpProfile.h"
#include "ISO12642_Scanner.h"
#include "QuellmarkeFile_Parser.h"

namespace {

void silent(QtMsgType, const QMessageLogContext&, const QString&) {}

std::string numbered(const std::string& before, const std::string& after, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) out += before + std::to_string(i) + after;
    return out;
}

void repair(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) benchmark::DoNotOptimize(cgats_max_korrigieren(text.data(), text.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_FilterKeywordLines(benchmark::State& state)
{
    repair(state, "CGATS.17\n" + numbered("KEYWORD \"K", "Q\"\n", 100000));
}

void BM_FilterMillionColumns(benchmark::State& state)
{
    repair(state, "CGATS.17\nBEGIN_DATA_FORMAT\n" + numbered("COLUMN", "Q ", 1000000) + "\nEND_DATA_FORMAT\n");
}

void BM_DialectSpectrumBlocks(benchmark::State& state)
{
    qInstallMessageHandler(silent);
    std::string text = "CGATS.17\n";
    while (text.size() < 65536)
        text += "BEGIN_SPECTRUM SPECTRUM_START 0 SPECTRUM_END 40960 SPECTRUM_INC 10 END_SPECTRUM\n";
    text += "BEGIN_DATA_FORMAT\n" + numbered("R_", " ", 4096) + "\nEND_DATA_FORMAT\n";
    for (auto _ : state) {
        QByteArray bytes = QByteArray::fromStdString(text);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        ISO12642_QFile_Scanner scanner(buffer);
        QuellmarkeFile_Parser parser(scanner);
        benchmark::DoNotOptimize(parser.parse());
    }
    qInstallMessageHandler(nullptr);
}

void BM_DcpRepeatedToneCurve(benchmark::State& state)
{
    // Header, 65,535 entries of ProfileToneCurve (16,384 floats each) and the one block.
    const quint32 entries = 65535, block = 8 + 2 + 12 * entries + 4;
    QByteArray bytes("IIRC\x08\0\0\0", 8);
    auto u16 = [&bytes](quint16 v) { bytes.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto u32 = [&u16](quint32 v) { u16(quint16(v & 0xFFFF)), u16(quint16(v >> 16)); };
    u16(quint16(entries));
    for (quint32 i = 0; i < entries; ++i) {
        u16(qmrk_DcpReader::eTag_ProfileToneCurve);
        u16(qmrk_DcpReader::eType_Float);
        u32(16384);
        u32(block);
    }
    u32(0);
    for (int i = 0; i < 16384; ++i) {
        const float f = float(i);
        quint32 bits;
        std::memcpy(&bits, &f, 4);
        u32(bits);
    }
    for (auto _ : state) {
        qmrk_DcpData data;
        benchmark::DoNotOptimize(qmrk_DcpReader::read(bytes, data));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

} // namespace

BENCHMARK(BM_FilterKeywordLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterMillionColumns)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DialectSpectrumBlocks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DcpRepeatedToneCurve)->Unit(benchmark::kMillisecond);
