#include "RestReader.h"

#include "Backend.h"
#include "ColumnAllocator.h"
#include "Errors.h"
#include "RowLoader.h"
#include "SharedRows.h"

#include <QDate>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <unistd.h>

RestPos RestPos::after(const RestPlan& plan, const std::optional<qint64>& lastKeyRead)
{
    RestPos pos;
    if (!plan.inOrder) {
        if (lastKeyRead) {
            pos.kind = Kind::AfterKey;
            pos.key = *lastKeyRead;
        }
        return pos;
    }
    pos.key = plan.lastKey;
    if (plan.orderField.isEmpty())
        pos.kind = Kind::AfterKey;
    else if (plan.lastOrderNull)
        pos.kind = Kind::NullsAfterKey;
    else {
        pos.kind = Kind::AfterRow;
        pos.value = plan.lastOrder;
    }
    return pos;
}

namespace {

// One statement's rows appended to the chunk; the number of rows it gave.
int readInto(Backend& db, const RestPlan& p, const QStringList& conds, const QVariantList& params, int limit,
             const QString& order, RowLoader& loader, RestChunk& chunk)
{
    const QString sql = QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT %5")
                            .arg(p.selectList, p.table,
                                 conds.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND ")), order)
                            .arg(limit);
    // Written column by column for the whole chunk at once, as a full read does.
    RowStore& rows = chunk.rows;
    const int base = rows.rowCount();
    rows.resize(base + limit);
    int phys = base;
    struct Trim {
        RowStore& rows;
        int& end;
        ~Trim() { rows.resize(end); }
    } trim{rows, phys};
    const bool byColumn = p.inOrder && p.orderCol >= 0;
    // A chunk is small: its result comes whole, one allocation instead of one per row (a
    // server's single-row mode copies the column descriptions with every row).
    auto c = db.select(sql, params);
    while (c->next()) {
        chunk.keys.push_back(c->intValue(p.keyCol));
        if (byColumn) {
            chunk.lastOrderNull = c->isNull(p.orderCol);
            if (!chunk.lastOrderNull)
                chunk.lastOrder = p.orderIsDate ? c->dateJulianDay(p.orderCol) : c->intValue(p.orderCol);
        }
        loader.load(phys++, *c, true);
    }
    return phys - base;
}

} // namespace

bool readRestChunk(Backend& db, const RestPlan& p, RestPos& pos, const std::optional<qint64>& until, int limit,
                   RowLoader& loader, RestChunk& chunk)
{
    using Kind = RestPos::Kind;
    loader.setRows(chunk.rows);
    const QString& k = p.keyField;
    int got = 0;
    if (!p.inOrder || p.orderField.isEmpty()) {
        QStringList conds;
        QVariantList params;
        if (pos.kind == Kind::AfterKey) {
            conds << QStringLiteral("%1 > ?").arg(k);
            params << pos.key;
        } else if (pos.kind == Kind::FromValue) {
            conds << QStringLiteral("%1 >= ?").arg(k);
            params << pos.value;
        }
        if (until) {
            conds << QStringLiteral("%1 < ?").arg(k);
            params << *until;
        }
        got = readInto(db, p, conds, params, limit, k, loader, chunk);
    } else {
        // Empty values first, then the values in order; both through the column's index (a
        // server orders "NULLS FIRST" only by sorting every row).
        const QString& o = p.orderField;
        const auto value = [&p](qint64 v) { return p.orderIsDate ? QVariant(QDate::fromJulianDay(v)) : QVariant(v); };
        QStringList conds;
        QVariantList params;
        const QString order = QStringLiteral("%1, %2").arg(o, k);
        if (pos.kind == Kind::Start || pos.kind == Kind::NullsAfterKey) {
            QStringList nulls{QStringLiteral("%1 IS NULL").arg(o)};
            QVariantList nullParams;
            if (pos.kind == Kind::NullsAfterKey) {
                nulls << QStringLiteral("%1 > ?").arg(k);
                nullParams << pos.key;
            }
            got = readInto(db, p, nulls, nullParams, limit, k, loader, chunk);
            if (got < limit)
                conds << QStringLiteral("%1 IS NOT NULL").arg(o);     // past the empty ones
        } else if (pos.kind == Kind::FromValue) {
            conds << QStringLiteral("%1 >= ?").arg(o);
            params << value(pos.value);
        } else {
            conds << QStringLiteral("%1 >= ? AND (%1 > ? OR %2 > ?)").arg(o, k);
            params << value(pos.value) << value(pos.value) << pos.key;
        }
        if (!conds.isEmpty()) {
            if (until) {
                conds << QStringLiteral("%1 < ?").arg(o);
                params << value(*until);
            }
            got += readInto(db, p, conds, params, limit - got, order, loader, chunk);
        }
    }
    if (got > 0) {
        pos.key = chunk.keys.back();
        if (!p.inOrder || p.orderField.isEmpty()) {
            pos.kind = Kind::AfterKey;
        } else if (chunk.lastOrderNull) {
            pos.kind = Kind::NullsAfterKey;
        } else {
            pos.kind = Kind::AfterRow;
            pos.value = chunk.lastOrder;
        }
    }
    return got < limit;
}

namespace {
// Chunks read ahead of the part taken next, before a thread pauses; from half of them on the
// rows' thread is asked to take them at once.
constexpr int MaxAhead = 8;
}

struct RestReader::Shared {
    RestPlan plan;
    RowStore columns;
    int chunkRows = 0;
    int delayMs = 0;
    std::function<std::unique_ptr<Backend>()> opener;
    std::function<void()> wake;

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::deque<std::unique_ptr<RestChunk>>> queued;
    std::vector<std::unique_ptr<RestChunk>> spare;
    int queuedCount = 0;
    int nextPart = 0;           // the next part a thread takes
    int taking = 0;             // the part whose chunks are taken now
    int partsQueued = 0;
    bool stop = false;
    bool wakePosted = false;
    bool urgentPosted = false;
    QString failure;

    void post(std::unique_ptr<RestChunk> chunk, const QString& error = QString())
    {
        bool wakeNow = false;
        {
            std::lock_guard lock(mutex);
            if (chunk) {
                partsQueued += chunk->partDone ? 1 : 0;
                ++queuedCount;
                queued[size_t(chunk->part)].push_back(std::move(chunk));
            }
            if (!error.isEmpty() && failure.isEmpty())
                failure = error;
            const bool urgent = queuedCount >= MaxAhead / 2;
            wakeNow = !stop && (!wakePosted || (urgent && !urgentPosted));
            wakePosted = true;
            urgentPosted = urgentPosted || urgent;
        }
        changed.notify_all();
        if (wakeNow && wake)
            wake();
    }
};

RestReader::RestReader(const RestPlan& plan, const RowStore& columnsLike, std::vector<RestPart> parts, int threads,
                       int chunkRows, int delayMs, std::function<std::unique_ptr<Backend>()> opener, std::function<void()> wake,
                       std::vector<RowStore::Room> room)
    : m_shared(std::make_shared<Shared>()), m_parts(std::move(parts))
{
    Shared& s = *m_shared;
    s.plan = plan;
    s.plan.held.clear();            // kept by the rows' owner, checked as chunks are taken
    s.columns.setColumnsLike(columnsLike);
    s.chunkRows = chunkRows;
    s.delayMs = delayMs;
    s.opener = std::move(opener);
    s.wake = std::move(wake);
    s.queued.resize(m_parts.size());
    for (int i = 0; i < std::clamp(threads, 1, int(m_parts.size())); ++i)
        m_threads.emplace_back([this] { run(); });
    // The first write to a page costs a fault (dear on a virtual machine): taken here, not by
    // the thread that joins the chunks.
    if (!room.empty())
        m_threads.emplace_back([this, room = std::move(room)]() mutable { populate(std::move(room)); });
}

void RestReader::populate(std::vector<RowStore::Room> room)
{
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto down = [page](std::uintptr_t a) { return a / page * page; };
    std::size_t most = 0;
    for (const RowStore::Room& r : room)
        most = std::max(most, r.rows);
    // Row by row through every column at once, as the rows arrive.
    constexpr std::size_t Step = 32768;
    for (std::size_t first = 0; first < most; first += Step) {
        {
            std::lock_guard lock(m_shared->mutex);
            if (m_shared->stop)
                return;
        }
        for (const RowStore::Room& r : room) {
            if (first >= r.rows)
                continue;
            const auto begin = std::uintptr_t(r.at), end = begin + r.rows * r.bytesPerRow;
            const std::uintptr_t from = std::max(down(begin + page - 1), down(begin + first * r.bytesPerRow));
            const std::uintptr_t to = first + Step >= r.rows ? down(end) : down(begin + (first + Step) * r.bytesPerRow);
            if (to > from)
                columnmemory::populate(reinterpret_cast<void*>(from), to - from);
        }
    }
}

RestReader::~RestReader()
{
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stop = true;
    }
    m_shared->changed.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

std::vector<std::unique_ptr<RestChunk>> RestReader::take(int part)
{
    std::vector<std::unique_ptr<RestChunk>> out;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->wakePosted = false;
        m_shared->urgentPosted = false;
        m_shared->taking = part;
        auto& q = m_shared->queued[size_t(part)];
        while (!q.empty()) {
            out.push_back(std::move(q.front()));
            q.pop_front();
            --m_shared->queuedCount;
        }
    }
    m_shared->changed.notify_all();
    return out;
}

void RestReader::giveBack(std::unique_ptr<RestChunk> chunk)
{
    std::lock_guard lock(m_shared->mutex);
    m_shared->spare.push_back(std::move(chunk));
}

QString RestReader::failure() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->failure;
}

bool RestReader::allQueued() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->partsQueued == int(m_parts.size());
}

bool RestReader::pressing() const
{
    std::lock_guard lock(m_shared->mutex);
    return m_shared->queuedCount >= MaxAhead / 2;
}

void RestReader::waitForChunk(int part, int ms)
{
    std::unique_lock lock(m_shared->mutex);
    m_shared->changed.wait_for(lock, std::chrono::milliseconds(ms), [&] {
        return !m_shared->queued[size_t(part)].empty() || !m_shared->failure.isEmpty();
    });
}

void RestReader::run()
{
    Shared& s = *m_shared;
    try {
        std::unique_ptr<Backend> db = s.opener();
        RowStore model;
        model.setColumnsLike(s.columns);
        RowLoader loader(model, s.plan.columns, true);
        for (;;) {
            int part = 0;
            {
                std::lock_guard lock(s.mutex);
                if (s.stop || s.nextPart >= int(m_parts.size()))
                    return;
                part = s.nextPart++;
            }
            RestPos pos = m_parts[size_t(part)].from;
            const std::optional<qint64> until = m_parts[size_t(part)].until;
            for (bool done = false; !done;) {
                std::unique_ptr<RestChunk> chunk;
                {
                    std::unique_lock lock(s.mutex);
                    if (s.delayMs > 0)
                        s.changed.wait_for(lock, std::chrono::milliseconds(s.delayMs), [&s] { return s.stop; });
                    // The part taken next never waits: the others wait for it.
                    s.changed.wait(lock, [&] { return s.stop || part <= s.taking || s.queuedCount < MaxAhead; });
                    if (s.stop)
                        return;
                    if (!s.spare.empty()) {
                        chunk = std::move(s.spare.back());
                        s.spare.pop_back();
                    }
                }
                if (!chunk) {
                    chunk = std::make_unique<RestChunk>();
                    chunk->rows.setColumnsLike(s.columns);
                    chunk->keys.reserve(size_t(s.chunkRows));
                }
                chunk->rows.resize(0);
                chunk->keys.clear();
                chunk->part = part;
                chunk->lastOrderNull = false;
                done = readRestChunk(*db, s.plan, pos, until, s.chunkRows, loader, *chunk);
                chunk->partDone = done;
                s.post(std::move(chunk));
            }
        }
    } catch (const HwError& e) {
        s.post(nullptr, e.message().isEmpty() ? QStringLiteral("Fehler beim Lesen der Daten") : e.message());
    } catch (...) {
        s.post(nullptr, QStringLiteral("Fehler beim Lesen der Daten"));
    }
}
