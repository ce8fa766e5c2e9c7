#pragma once
#include "RowStore.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class Backend;
class RowLoader;
struct RestPlan;

// Where the next chunk of the rest starts, in the rest's order (the key, or one integer or date
// column and then the key).
struct RestPos {
    enum class Kind {
        Start,              // the first row of the order
        AfterKey,           // key order: after this key
        NullsAfterKey,      // column order: among the empty values, after this key
        FromValue,          // the first row whose key (key order) or value (column order) is at least this
        AfterRow,           // column order: after this value and key
    };
    Kind kind = Kind::Start;
    qint64 key = 0;
    qint64 value = 0;

    // Where the plan's last row read leaves the rest.
    static RestPos after(const RestPlan& plan, const std::optional<qint64>& lastKeyRead);
};

// One chunk of the rest as read: its rows, their keys and the last row's place in the order.
struct RestChunk {
    RowStore rows;
    std::vector<qint64> keys;
    int part = 0;
    bool partDone = false;      // the last chunk of its part
    bool lastOrderNull = false;
    qint64 lastOrder = 0;
};

// Reads one chunk of the rest from pos on (up to, not including, until in the order) into
// chunk.rows (columns set, empty) and moves pos after it. True when the range is exhausted.
bool readRestChunk(Backend& db, const RestPlan& plan, RestPos& pos, const std::optional<qint64>& until, int limit,
                   RowLoader& loader, RestChunk& chunk);

// A range of the rest's order: from a place up to, not including, a key or value.
struct RestPart {
    RestPos from;
    std::optional<qint64> until;
};

// The rest split into parts of its order, read by a few threads, each on a connection of its
// own, taking the next part when one is done. The chunks wait here until the thread that owns
// the rows takes them, part after part in order; a thread reading ahead of that pauses after a
// few chunks, so the chunks in flight stay few and their memory is used again. The threads stop
// when the reader goes.
class RestReader {
public:
    // wake: called on a reading thread after a chunk was queued, at most once until the
    // chunks are taken (once more when they press).
    // room: where the rows will go, given its pages on a thread of its own ahead of them.
    RestReader(const RestPlan& plan, const RowStore& columnsLike, std::vector<RestPart> parts, int threads, int chunkRows,
               int delayMs, std::function<std::unique_ptr<Backend>()> opener, std::function<void()> wake,
               std::vector<RowStore::Room> room = {});
    ~RestReader();
    RestReader(const RestReader&) = delete;
    RestReader& operator=(const RestReader&) = delete;

    int parts() const { return int(m_parts.size()); }
    // The chunks of this part read so far, in order (the last one may end the part).
    std::vector<std::unique_ptr<RestChunk>> take(int part);
    // A chunk whose rows were moved out, for the threads to fill again.
    void giveBack(std::unique_ptr<RestChunk> chunk);
    // A reading thread failed (connection, statement): its message; empty while none did.
    QString failure() const;
    // Every part's last chunk is queued.
    bool allQueued() const;
    // So many chunks wait that the threads will soon pause: they should be taken now.
    bool pressing() const;
    // Waits until a chunk of this part comes, a thread fails or the time is up.
    void waitForChunk(int part, int ms);

private:
    void run();
    void populate(std::vector<RowStore::Room> room);

    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::vector<RestPart> m_parts;
    std::vector<std::thread> m_threads;
};
