// Receiver throughput on a stream of full data packets (2048 data bytes each, preamble
// included), fed in chunks of the size a socket read delivers.
#include "common/link/packet.h"

#include <benchmark/benchmark.h>

namespace {

// Each packet is a short preamble followed by a TypeFileData packet whose payload offset is p *
// 2048, so the fourth packet (p = 3) carries offset 6144; all 64 share the same data block.
QByteArray makeStream(int packets) {
    QByteArray data(signlink::kBlockSize, Qt::Uninitialized);
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((i * 31) & 0xFF); // includes ">" and "<" bytes
    QByteArray stream;
    for (int p = 0; p < packets; ++p)
        stream += signlink::shortPreamble() +
                  signlink::buildPacket(signlink::TypeFileData, 1,
                                        signlink::dataBlockPayload(std::uint32_t(p) * 2048, data));
    return stream;
}

void BM_ReceiveDataPackets(benchmark::State& state) {
    const QByteArray stream = makeStream(64);
    const qsizetype chunk = state.range(0);
    std::int64_t packets = 0;
    for (auto _ : state) {
        // A new receiver each iteration, so no half-parsed packet carries over between iterations,
        // while the packet count keeps growing across all of them.
        signlink::Receiver rx;
        // The last slice is cut short with std::min, so a stream that is not a multiple of chunk
        // never reads past its end.
        for (qsizetype at = 0; at < stream.size(); at += chunk)
            rx.feed(QByteArrayView(stream).sliced(at, std::min(chunk, stream.size() - at)),
                    [&](signlink::Receiver::Event e, const signlink::Packet&) {
                        // The comparison adds 1 only for Packet events; every other event adds 0.
                        packets += e == signlink::Receiver::Event::Packet;
                    });
    }
    benchmark::DoNotOptimize(packets);
    state.SetBytesProcessed(state.iterations() * stream.size());
}
// 3000-byte chunks split packets across several feed calls, while 65536-byte chunks hold many
// whole packets each.
BENCHMARK(BM_ReceiveDataPackets)->Arg(3000)->Arg(65536);

void BM_Crc16(benchmark::State& state) {
    const QByteArray block(2055, 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(signlink::crc16(block));
    state.SetBytesProcessed(state.iterations() * block.size());
}
BENCHMARK(BM_Crc16);

} // namespace

BENCHMARK_MAIN();
