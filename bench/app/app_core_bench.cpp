// Cost of the application core's file work: one log line (open, append,
// flush, close) and one preferences save (encode, temporary file, fsync, rename).
// A plain buffered append to the same disk runs beside them as the reference.
#include "core/diagnostics/app_log.h"
#include "core/prefs/preferences_store.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdio>

namespace {
void BM_LogLine(benchmark::State &state)
{
    QTemporaryDir dir;
    AppLog log(dir.path());
    for (auto _ : state)
        log.add(QStringLiteral("prefs"), QStringLiteral("saved → /home/user/.config/Tonoscope/prefs.json"));
}
BENCHMARK(BM_LogLine);

// Reference: the same line through stdio, kept open and unflushed.
void BM_BufferedAppendReference(benchmark::State &state)
{
    QTemporaryDir dir;
    FILE *file = std::fopen(dir.filePath(QStringLiteral("ref.log")).toUtf8().constData(), "a");
    for (auto _ : state)
        std::fputs("2026-01-02 09:05:03.007Z [prefs] saved → /home/user/.config/Tonoscope/prefs.json\n", file);
    std::fclose(file);
}
BENCHMARK(BM_BufferedAppendReference);

void BM_PreferencesSave(benchmark::State &state)
{
    QTemporaryDir dir;
    AppLog log(dir.path());
    log.setLevel(LogLevel::off);
    JsonFilePreferencesStore store(dir.filePath(QStringLiteral("cfg/prefs.json")), log);
    AppPreferences prefs = AppPreferences().copyWith({.uiMode = UiMode::advanced, .language = QStringLiteral("de")});
    for (auto _ : state)
        store.save(prefs);
}
BENCHMARK(BM_PreferencesSave);

void BM_PreferencesEncodeOnly(benchmark::State &state)
{
    const AppPreferences prefs;
    for (auto _ : state)
        benchmark::DoNotOptimize(prefs.toJsonString());
}
BENCHMARK(BM_PreferencesEncodeOnly);
} // namespace

BENCHMARK_MAIN();
