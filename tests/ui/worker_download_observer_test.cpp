// The desktop program's download runs on a worker, and its wrapper carries
// every event to the window's thread: the events a download told there must
// be the ones it tells an observer of its own, in the same order.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>
#include <unistd.h>

#include "tests/support/file_bytes.h"
#include "tests/support/random_bytes.h"
#include "tests/support/serving_device.h"
#include "transfer/download.h"
#include "transfer/port_setup.h"
#include "ui/kit/background_task.h"
#include "ui/worker_download_observer.h"

namespace tovan::test {
namespace {

namespace fs = std::filesystem;

// Each event's kind, and the thread it came on.
class KindsSeen : public DownloadObserver {
public:
    void notify(const DownloadEvent& event) override
    {
        kinds.push_back(event.index());
        threads.insert(std::this_thread::get_id());
    }

    std::vector<std::size_t> kinds;
    std::set<std::thread::id> threads;
};

TEST(WorkerDownloadObserverTest, EveryEventOfADownloadReachesTheWindowsThreadInOrder)
{
    const fs::path image = fs::temp_directory_path() / ("tovan-forward-" + std::to_string(::getpid()) + ".bin");
    write_file(image, random_bytes(2 * kBlockData + 100, 14));
    sim::Fault refuse;
    refuse.refusal_code = 2;
    ServingDevice device;
    // A download that completes and one refused: every kind of event between them.
    const std::map<unsigned, sim::Fault> runs[] = {{}, {{2, refuse}}};
    std::set<std::size_t> kinds;
    for (const auto& faults : runs) {
        const auto download = [&](DownloadObserver& observer) {
            SerialLine line;
            Failure failure;
            EXPECT_EQ(device.start(faults), 0);
            EXPECT_EQ(open_port(line, device->slave_path(), failure), 0);
            EXPECT_EQ(configure_port(line, failure), 0);
            // The events told are what is compared, the outcome among them.
            (void)run_download(line, image.string(), {observer});
            line.close();
            device.stop();
        };
        KindsSeen told;
        download(told);

        KindsSeen window;
        kit::BackgroundTask task;
        ASSERT_TRUE(task.start([&] {
            ui::WorkerDownloadObserver hooks(task, window);
            download(hooks);
        }));
        task.wait();

        EXPECT_EQ(window.kinds, told.kinds);
        EXPECT_EQ(window.threads, std::set<std::thread::id>{std::this_thread::get_id()});
        kinds.insert(told.kinds.begin(), told.kinds.end());
    }
    EXPECT_EQ(kinds.size(), std::variant_size_v<DownloadEvent>);
    fs::remove(image);
}

}  // namespace
}  // namespace tovan::test
