// Rows put into a selection panel's list with AddRow: unsorted, and sorted with the duplicate check;
// clearing them.
#include "controls/SelectPnl.h"
#include "platform/vcl/Forms.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace qz {
namespace {

// Rows of a code and a name in a repeatable order; one code in ten comes again.
std::vector<std::vector<AnsiString>> MakeRows(int count) {
    // A fixed seed makes every run the same. Each row with i % 10 == 9 takes (seed >> 8) % i, an
    // earlier index, so it repeats that row's code; other rows use i. Multiplying by 2654435761
    // (wrapping in 32 bits) modulo 10^7 scatters the order; e.g. i = 1 gives "P4435761" and "Part
    // 4435761".
    std::vector<std::vector<AnsiString>> rows;
    rows.reserve(count);
    uint32_t seed = 12345;
    for (int i = 0; i < count; ++i) {
        seed = seed * 1103515245u + 12345u;
        uint32_t code = (i % 10 == 9 && i > 0) ? (seed >> 8) % i : static_cast<uint32_t>(i);
        char text[32];
        std::snprintf(text, sizeof text, "P%07u", (code * 2654435761u) % 10000000u);
        rows.push_back({text, "Part " + AnsiString(text + 1), "pcs"});
    }
    return rows;
}

// The panel is owned by the form, so freeing the form also frees the panel.
struct PanelWindow {
    PanelWindow() {
        form = new TForm(nullptr);
        form->SetBounds(0, 0, 600, 400);
        panel = new TSelectPanel(form);
        panel->SetParent(form);
        panel->SetBounds(10, 40, 353, 45);
        panel->SetStyle(sp_Discrete);
        form->Show();
    }
    ~PanelWindow() { form->Free(); }
    TForm* form;
    TSelectPanel* panel;
};

// Clearing is paused out of the timing, so only the AddRow calls are measured. sorted turns on the
// case-insensitive duplicate check. rows_kept is the row count after the last pass, and it falls
// below the rows offered when duplicates are dropped.
void AddRows(benchmark::State& state, bool sorted) {
    PanelWindow window;
    if (sorted) window.panel->SetCheckDuplicate(cd_CaseInsensitive);
    const auto rows = MakeRows(static_cast<int>(state.range(0)));
    int kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window.panel->ListView->ClearRows();
        state.ResumeTiming();
        for (const auto& row : rows) window.panel->ListView->AddRow(row);
        kept = window.panel->ListView->Items()->Count();
        benchmark::DoNotOptimize(window.panel->Columns()->Items(0)->Width());
    }
    state.counters["rows_kept"] = kept;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_AddRow(benchmark::State& state) { AddRows(state, false); }
void BM_AddRowSortedUnique(benchmark::State& state) { AddRows(state, true); }

// The list is filled inside BeginUpdate/EndUpdate with the timer paused, so only ClearRows is
// measured.
void BM_ClearRows(benchmark::State& state) {
    PanelWindow window;
    const auto rows = MakeRows(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        window.panel->ListView->Items()->BeginUpdate();
        for (const auto& row : rows) window.panel->ListView->AddRow(row);
        window.panel->ListView->Items()->EndUpdate();
        state.ResumeTiming();
        window.panel->ListView->ClearRows();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_AddRow)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddRowSortedUnique)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClearRows)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace qz
