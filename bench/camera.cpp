// How calmly the camera frames play: the shipped road input (assets/input/level-road.txt) and every
// shipped level's recorded win (assets/input/levels/levelNN.txt), each played headless as
// `quillmere --headless --input FILE` plays it (its header's seed, saved level and window: 540x960,
// the phone's road 390x844). For the frames while the barbers orbit, per run:
//
//   max px      the largest move of the picture between two frames in a row (its farthest corner, pixels)
//   past set    the share of frames whose view leaves the set (the Background sprite)
//   circle in   the share of frames that hold the walking barber's whole circle
//   on set      the share whose circle lies on the set at all: the most a view that keeps to the set can hold
//
//   ./build/release/bench/bench_camera [--markdown docs/camera.md]
//
// Each run is played twice: with the scene's player shot as shipped, and with that shot put back to the
// plain follow it had before it was damped (size 4, no damping, no dead zone, no bounds) for comparison.
// With --markdown it also writes both tables into that page, between the page's marker lines (or makes
// the page), so the figures there are the program's own.

#include "platform/cameras/VirtualCamera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "support/CameraFraming.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path SourceAssets() { return fs::path(QUILLMERE_BENCH_ASSETS); }

struct Run {
    std::string name;
    Testing::Recording recording;
    Testing::CameraFigures figures;
    Testing::CameraFigures plain;
};

// The player shot as it was: the pivot's position every frame, at size 4.
void PlainFollow(Platform::Scene& scene) {
    Platform::GameObject* player = scene.Find("Shots/Player");
    auto* shot = player != nullptr ? player->GetComponent<Platform::VirtualCamera>() : nullptr;
    if (shot == nullptr) {
        throw std::runtime_error("the scene has no Shots/Player virtual camera");
    }
    shot->SetOrthographicSize(4);
    shot->SetDamping(0);
    shot->SetDeadZone({0, 0});
    shot->SetFollowBounds({0, 0}, {0, 0});
}

constexpr const char* Begin = "<!-- bench_camera: begin -->";
constexpr const char* End = "<!-- bench_camera: end -->";

std::string Table(const std::vector<Run>& runs) {
    std::ostringstream out;
    char line[320];
    out << "Played headless by `bench_camera`, over the frames while the barbers orbit; each figure as shipped, "
           "then (in brackets) with the player shot's plain follow of before.\n\n";
    out << "| run | window | seed | play frames | max move (px) | past the set (% frames) | circle in view (% frames) | "
           "circle on the set, the most possible (% frames) | picture's travel (px/s) |\n";
    out << "|---|---|---:|---:|---:|---:|---:|---:|---:|\n";
    for (const Run& r : runs) {
        std::snprintf(line, sizeof line, "| %s | %.0fx%.0f | %llu | %d | %.1f (%.1f) | %.1f (%.1f) | %.1f (%.1f) | %.1f | %.1f (%.1f) |\n",
                      r.name.c_str(), static_cast<double>(r.recording.screen.x), static_cast<double>(r.recording.screen.y),
                      static_cast<unsigned long long>(r.recording.seed), r.figures.playFrames,
                      r.figures.maxMovePixels, r.plain.maxMovePixels, r.figures.PercentPastSet(), r.plain.PercentPastSet(),
                      r.figures.PercentCircleInside(), r.plain.PercentCircleInside(), r.figures.PercentCircleOnSet(),
                      r.figures.TravelPerSecond(),
                      r.plain.TravelPerSecond());
        out << line;
    }
    return out.str();
}

void WriteMarkdown(const fs::path& page, const std::string& table) {
    std::string text;
    if (std::ifstream in(page); in) {
        std::stringstream s;
        s << in.rdbuf();
        text = s.str();
    }
    const auto begin = text.find(Begin);
    const auto end = text.find(End);
    const std::string block = std::string(Begin) + "\n" + table + End;
    if (begin != std::string::npos && end != std::string::npos && end > begin) {
        text.replace(begin, end + std::string(End).size() - begin, block);
    } else {
        text += (text.empty() ? "# Camera\n\n" : "\n") + block + "\n";
    }
    std::ofstream(page) << text;
    if (!std::ofstream(page, std::ios::app)) {
        throw std::runtime_error(page.string() + ": cannot be written");
    }
}

} // namespace

int main(int argc, char** argv) {
    fs::path markdown;
    for (int i = 1; i < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--markdown" && i + 1 < argc) {
            markdown = argv[i + 1];
            continue;
        }
        std::fprintf(stderr, "bench_camera: bad option %s (--markdown FILE)\n", argv[i]);
        return 2;
    }
    char pattern[] = "/tmp/quillmere-bench-camera-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path root = pattern;
    int code = 0;
    try {
        std::vector<Run> runs;
        for (const char* road : {"level-road.txt", "level-road-phone.txt"}) {
            runs.push_back({road, Testing::ReadRecordingHeader(SourceAssets() / "input" / road), {}, {}});
        }
        std::vector<fs::path> levels;
        for (const auto& e : fs::directory_iterator(SourceAssets() / "input/levels")) {
            if (e.path().extension() == ".txt") {
                levels.push_back(e.path());
            }
        }
        std::sort(levels.begin(), levels.end());
        for (const fs::path& file : levels) {
            runs.push_back({"levels/" + file.filename().string(), Testing::ReadRecordingHeader(file), {}, {}});
        }
        std::printf("%-22s %5s %7s %9s %9s %10s %8s %9s   (the plain follow of before: max px, past set, circle in)\n",
                    "run", "seed", "frames", "max px", "past set", "circle in", "on set", "px/s");
        for (size_t i = 0; i < runs.size(); ++i) {
            Run& r = runs[i];
            r.figures = Testing::PlayRecording(SourceAssets(), r.recording, root / std::to_string(i));
            r.plain = Testing::PlayRecording(SourceAssets(), r.recording, root / ("plain" + std::to_string(i)), PlainFollow);
            std::printf("%-22s %5llu %7d %9.1f %8.1f%% %9.1f%% %7.1f%% %9.1f   (%.1f, %.1f%%, %.1f%%; largest move at %.2f s; "
                        "pivot x %.2f..%.2f, y %.2f..%.2f)\n",
                        r.name.c_str(), static_cast<unsigned long long>(r.recording.seed), r.figures.playFrames,
                        r.figures.maxMovePixels, r.figures.PercentPastSet(), r.figures.PercentCircleInside(),
                        r.figures.PercentCircleOnSet(), r.figures.TravelPerSecond(), r.plain.maxMovePixels, r.plain.PercentPastSet(),
                        r.plain.PercentCircleInside(), r.figures.maxMoveTime, r.figures.pivots.min.x,
                        r.figures.pivots.max.x, r.figures.pivots.min.y, r.figures.pivots.max.y);
            std::fflush(stdout);
        }
        if (!markdown.empty()) {
            WriteMarkdown(markdown, Table(runs));
            std::printf("written into %s\n", markdown.c_str());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_camera: %s\n", e.what());
        code = 1;
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return code;
}
