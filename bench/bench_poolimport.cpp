// Reading a pool file runs on the window's thread, so every file the load
// accepts (up to 8 MB) must be read or refused quickly: here the shapes that
// cost the XML reader most, each as large as the cap allows, where the reader
// is the whole cost. A real pool loaded and shown is BM_LoadPool in
// bench_lists. Each case reports whether the file was read ("read") or refused.
#include "core/lists/listoperations.h"
#include "core/lists/poolimport.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

constexpr qsizetype kCapBytes = kMaxPoolFileBytes;

// `unit` repeated as often as fits in the cap between `head` and `tail`.
QByteArray filled(const QByteArray &head, const QByteArray &unit, const QByteArray &tail)
{
    const qsizetype count = (kCapBytes - head.size() - tail.size()) / unit.size();
    return head + unit.repeated(count) + tail;
}

QByteArray attributes(int count)
{
    QByteArray xml;
    for (int n = 0; n < count; ++n)
        xml += " a" + QByteArray::number(n) + "=\"\"";
    return xml;
}

void readPool(benchmark::State &state, const std::function<QByteArray()> &make)
{
    const QByteArray bytes = make();
    bool read = false;
    for (auto _ : state) {
        const std::optional<PoolFile> pool = readPoolFile(bytes);
        read = pool.has_value();
        benchmark::DoNotOptimize(pool);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
    state.SetLabel(read ? "read" : "refused");
}

const QByteArray kDeclaration = "<?xml version=\"1.0\"?>";

} // namespace

BENCHMARK_CAPTURE(readPool, nested_100000_deep, []() -> QByteArray {
    return kDeclaration + "<P>" + QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000) +
           "</P>";
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readPool, nested_to_the_cap, []() -> QByteArray {
    const qsizetype depth = (kCapBytes - 64) / 7;
    return kDeclaration + "<P>" + QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth) +
           "</P>";
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readPool, nested_64_deep_to_the_cap, []() -> QByteArray {
    return filled("<P>", QByteArray("<a>").repeated(62) + "<b>t</b>" + QByteArray("</a>").repeated(62),
                  "</P>");
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readPool, elements_with_text, []() -> QByteArray {
    return filled("<P>", "<a>t</a>", "</P>");
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readPool, empty_elements, []() -> QByteArray {
    return filled("<P>", "<a/>", "</P>");
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readPool, tags_with_64_attributes, []() -> QByteArray {
    return filled("<P>", "<a" + attributes(64) + "/>", "</P>");
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readPool, one_tag_of_32_kb_attributes, []() -> QByteArray {
    QByteArray tag = "<P><a";
    for (int n = 0; tag.size() < 32 * 1024 - 16; ++n)
        tag.append(' ').append(char('a' + n % 26)).append(QByteArray::number(n, 16)).append("=\"\"");
    return tag + "/></P>";
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readPool, values_of_30_kb, []() -> QByteArray {
    return filled("<P>", "<a>" + QByteArray(30 * 1024, 'x') + "</a>", "</P>");
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readPool, cdata_sections, []() -> QByteArray {
    return filled("<P><a>", "<![CDATA[x]]>", "</a></P>");
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readPool, comments, []() -> QByteArray {
    return filled("<P>", "<!---->", "</P>");
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readPool, entity_references, []() -> QByteArray {
    return filled(kDeclaration + "<!DOCTYPE P [<!ENTITY a \"" + QByteArray(1000, 'x') + "\">]><P>",
                  "<a>" + QByteArray("&a;").repeated(300) + "</a>", "</P>");
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readPool, nested_entity_references, []() -> QByteArray {
    return filled(kDeclaration + "<!DOCTYPE P [<!ENTITY b \"x\"><!ENTITY a \"" +
                      QByteArray("&b;").repeated(340) + "\">]><P>",
                  "<a>" + QByteArray("&a;").repeated(300) + "</a>", "</P>");
})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readPool, parameter_entities, []() -> QByteArray {
    return kDeclaration + "<!DOCTYPE P [<!ENTITY % p \"<!ENTITY x '" + QByteArray(4000, 'y') + "'>\">" +
           QByteArray("%p;").repeated(kCapBytes / 3 - 5000) + "]><P/>";
})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
