#pragma once

// Hands items from the thread that makes them to a worker thread in batches, so that
// making them (reading rows as the server sends them) and using them (writing them out)
// run side by side. One producer; the consumer runs on the worker only. A batch the
// consumer is done with goes back to the producer, which frees its items: memory is freed
// on the thread that allocated it, so the two threads never wait on each other's
// allocator lock, and the batch's storage is filled again.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

template <typename T>
class BatchPipe
{
public:
    using Consumer = std::function<void(std::vector<T> &batch)>;

    explicit BatchPipe(Consumer consumer, std::size_t batchSize = 256, std::size_t maxQueued = 16)
        : m_consumer(std::move(consumer)), m_batchSize(batchSize), m_maxQueued(maxQueued)
    {
        m_filling.reserve(m_batchSize);
        m_worker = std::thread([this] { run(); });
    }
    // Without finish() (the producer failed): the worker ends after what it was given, and
    // what it threw is dropped for the producer's own failure.
    ~BatchPipe() { close(); }
    BatchPipe(const BatchPipe &) = delete;
    BatchPipe &operator=(const BatchPipe &) = delete;

    // Once the consumer has failed, further items are dropped.
    void push(T item)
    {
        m_filling.push_back(std::move(item));
        if (m_filling.size() >= m_batchSize)
            handOver();
    }

    // Waits until the consumer has had every item; throws what it threw.
    void finish()
    {
        close();
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

private:
    void handOver()
    {
        std::vector<std::vector<T>> done;
        {
            std::unique_lock lock(m_mutex);
            m_space.wait(lock, [this] { return m_queue.size() < m_maxQueued || m_failure; });
            if (!m_failure)
                m_queue.push_back(std::move(m_filling));
            done.swap(m_done);
        }
        m_ready.notify_one();
        m_filling = std::vector<T>();
        for (std::vector<T> &batch : done) {
            batch.clear();
            if (m_filling.capacity() < batch.capacity())
                m_filling.swap(batch);
        }
        m_filling.reserve(m_batchSize);
    }

    void close()
    {
        if (!m_worker.joinable())
            return;
        if (!m_filling.empty())
            handOver();
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_ready.notify_one();
        m_worker.join();
    }

    void run()
    {
        for (;;) {
            std::vector<T> batch;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [this] { return !m_queue.empty() || m_closed; });
                if (m_queue.empty())
                    return;
                batch = std::move(m_queue.front());
                m_queue.pop_front();
            }
            m_space.notify_one();
            try {
                m_consumer(batch);
                std::lock_guard lock(m_mutex);
                m_done.push_back(std::move(batch));
            } catch (...) {
                {
                    std::lock_guard lock(m_mutex);
                    m_failure = std::current_exception();
                    m_queue.clear();
                }
                m_space.notify_one();
                return;
            }
        }
    }

    Consumer m_consumer;
    const std::size_t m_batchSize;
    const std::size_t m_maxQueued;
    std::vector<T> m_filling;
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_space;
    std::deque<std::vector<T>> m_queue;
    std::vector<std::vector<T>> m_done; // consumed, for the producer to free
    bool m_closed = false;
    std::exception_ptr m_failure;
    std::thread m_worker;
};
