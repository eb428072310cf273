// Measuring a whole markup text, as a panel sizes itself to its text, for texts of 2,000 to
// 32,000 words of 40 letters: wrapped into a narrow column (each word a line of its own) and
// unwrapped (one line of bold and plain words, each a run between tags). The time per word stays
// the same whatever the length: the complexity fitted over the lengths ("BigO") reads N, where a
// layout that copies the rest of the text for every run or every line reads N^2.
#include <benchmark/benchmark.h>

#include <string>

#include "controls/markup/markup_renderer.h"
#include "platform/ui/graphics/canvas.h"
#include "tests/support/render.h"

namespace {

constexpr int kLetters = 40;

// `count` words of kLetters letters, every other one bold, with an entity now and then.
std::string Words(int count) {
    const std::string word(kLetters, 'w');
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i % 2 == 0)
            text += "<b>" + word + "</b> ";
        else if (i % 50 == 7)
            text += word + "&amp; ";
        else
            text += word + " ";
    }
    return text;
}

void Measure(benchmark::State& state, bool wrapped) {
    test_support::EnsureApplication();
    ui::TCanvas canvas;  // measures without pixels
    markup::MarkupLayoutInputs inputs;
    inputs.text = Words(static_cast<int>(state.range(0)));
    inputs.rect = ui::Rect(0, 0, 200, 0xFFFF);
    inputs.word_wrap = wrapped;
    inputs.all_lines = true;
    int lines = 0;
    for (auto _ : state) {
        const markup::MarkupLayout layout = markup::LayoutMarkup(canvas, inputs);
        lines = layout.line_count;
        benchmark::DoNotOptimize(layout.height);
    }
    state.counters["lines"] = lines;
    state.SetComplexityN(state.range(0));
}

void BM_MeasureWrappedWords(benchmark::State& state) { Measure(state, true); }
void BM_MeasureOneLongLine(benchmark::State& state) { Measure(state, false); }

BENCHMARK(BM_MeasureWrappedWords)->RangeMultiplier(2)->Range(2000, 32000)->Complexity()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeasureOneLongLine)->RangeMultiplier(2)->Range(2000, 32000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
