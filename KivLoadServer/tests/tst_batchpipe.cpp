// Items handed to a worker thread in batches: all of them, in order, whatever the batch
// size; a consumer's failure comes back to the producer and stops the rest. The items are
// freed on the producer's thread.

#include "batchpipe.h"

#include <QtTest/QTest>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <utility>

// QtTest runs each slot once per row of the _data slot with the same name. Every test builds its
// own pipe, so no state passes from one to the next.
class tst_BatchPipe : public QObject
{
    Q_OBJECT

private slots:
    void everyItemInOrder_data();
    void everyItemInOrder();
    void consumerFailureReachesProducer();
    void producerFailureEndsWorker();
    void itemsFreedOnProducerThread_data();
    void itemsFreedOnProducerThread();
};

namespace {

// Counts where it is destroyed while it still holds its value.
struct Tracked
{
    std::thread::id producer;
    // Null marks an item whose value has been moved away; the destructor skips it.
    std::atomic<int> *freed = nullptr;
    // Counted on top of freed, so freed stays the total whichever thread destroys the item.
    std::atomic<int> *freedElsewhere = nullptr;

    Tracked(std::thread::id p, std::atomic<int> *f, std::atomic<int> *e) : producer(p), freed(f), freedElsewhere(e) {}
    // Emptying the source means an item counts once, in its last holder, however often it moves on
    // the way. Declaring this constructor also removes copying.
    Tracked(Tracked &&o) noexcept : producer(o.producer), freed(std::exchange(o.freed, nullptr)), freedElsewhere(o.freedElsewhere) {}
    Tracked &operator=(Tracked &&) = delete;
    ~Tracked()
    {
        if (!freed)
            return;
        ++*freed;
        if (std::this_thread::get_id() != producer)
            ++*freedElsewhere;
    }
};

} // namespace

void tst_BatchPipe::everyItemInOrder_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("batchSize");
    QTest::addColumn<int>("maxQueued");
    QTest::newRow("none") << 0 << 4 << 2;
    QTest::newRow("less than a batch") << 3 << 4 << 2;
    QTest::newRow("whole batches") << 40 << 4 << 2;
    // 1001 is 62 batches of 16 and 9 left over, so the rest must arrive although it never fills a
    // batch.
    QTest::newRow("a part batch at the end") << 1001 << 16 << 1;
    QTest::newRow("one by one") << 50 << 1 << 1;
}

void tst_BatchPipe::everyItemInOrder()
{
    QFETCH(int, items);
    QFETCH(int, batchSize);
    QFETCH(int, maxQueued);
    std::vector<int> seen;
    // The consumer writes these locals on the worker thread without a lock; reading them below
    // relies on finish() having waited for its last call.
    std::thread::id consumerThread;
    size_t largestBatch = 0;
    BatchPipe<int> pipe(
        [&](std::vector<int> &batch) {
            consumerThread = std::this_thread::get_id();
            largestBatch = std::max(largestBatch, batch.size());
            seen.insert(seen.end(), batch.begin(), batch.end());
        },
        size_t(batchSize), size_t(maxQueued));
    for (int i = 0; i < items; ++i)
        pipe.push(i);
    pipe.finish();
    QVERIFY(largestBatch <= size_t(batchSize));
    QCOMPARE(int(seen.size()), items);
    for (int i = 0; i < items; ++i)
        QCOMPARE(seen[size_t(i)], i);
    // With no items the consumer may not have run, and the id would still be the default one.
    if (items > 0)
        QVERIFY(consumerThread != std::this_thread::get_id());
}

void tst_BatchPipe::consumerFailureReachesProducer()
{
    int consumed = 0;
    BatchPipe<int> pipe(
        [&](std::vector<int> &batch) {
            for (int v : batch) {
                // Batches of two arrive as 0 1, 2 3, 4 5, 6 7: item 6 is counted, then 7 throws.
                if (v == 7)
                    throw std::runtime_error("bad item 7");
                ++consumed;
            }
        },
        2, 1);
    // The producer is never blocked by a consumer that has failed.
    for (int i = 0; i < 10000; ++i)
        pipe.push(i);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, pipe.finish());
    // Items 0 to 6 make seven; any batch consumed after the failure would raise the count.
    QCOMPARE(consumed, 7);
}

void tst_BatchPipe::producerFailureEndsWorker()
{
    // Declared outside the try block because the pipe's destructor, run while the exception
    // unwinds, still feeds it.
    std::vector<int> seen;
    try {
        BatchPipe<int> pipe([&](std::vector<int> &batch) { seen.insert(seen.end(), batch.begin(), batch.end()); }, 4, 2);
        // Six items with a batch size of 4 leave 4 and 5 in a part batch, and finish() is not
        // called.
        for (int i = 0; i < 6; ++i)
            pipe.push(i);
        throw std::logic_error("the producer failed");
    } catch (const std::logic_error &) {
    }
    // What was pushed before the failure was still handed over, and the worker ended.
    QCOMPARE(seen, std::vector<int>({0, 1, 2, 3, 4, 5}));
}

void tst_BatchPipe::itemsFreedOnProducerThread_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("batchSize");
    QTest::addColumn<int>("maxQueued");
    QTest::newRow("whole batches") << 400 << 4 << 2;
    QTest::newRow("a part batch at the end") << 1001 << 16 << 1;
    QTest::newRow("one by one") << 50 << 1 << 1;
}

void tst_BatchPipe::itemsFreedOnProducerThread()
{
    QFETCH(int, items);
    QFETCH(int, batchSize);
    QFETCH(int, maxQueued);
    // Both counters must outlive the pipe, since destructors of its items write to them.
    std::atomic<int> freed = 0;
    std::atomic<int> freedElsewhere = 0;
    int consumed = 0;
    {
        BatchPipe<Tracked> pipe([&](std::vector<Tracked> &batch) { consumed += int(batch.size()); }, size_t(batchSize),
                                size_t(maxQueued));
        for (int i = 0; i < items; ++i)
            pipe.push(Tracked(std::this_thread::get_id(), &freed, &freedElsewhere));
        // The block ends after this, so items the pipe still holds are destroyed before the counts
        // are compared.
        pipe.finish();
    }
    QCOMPARE(consumed, items);
    QCOMPARE(freed.load(), items);
    QCOMPARE(freedElsewhere.load(), 0);
}

QTEST_GUILESS_MAIN(tst_BatchPipe)
#include "tst_batchpipe.moc"
