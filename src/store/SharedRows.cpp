#include "SharedRows.h"

#include "Backend.h"
#include "Catalog.h"
#include "Engine.h"
#include "Errors.h"
#include "RestReader.h"
#include "RowLoader.h"
#include "Table.h"

#include <QDate>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <optional>

namespace {

std::function<std::unique_ptr<LoadWait>(const QString&)>& waitFactory()
{
    static std::function<std::unique_ptr<LoadWait>(const QString&)> factory;
    return factory;
}

// A slow load for tests: a pause before every chunk, and chunks of a few rows.
int testDelayMs() { return qEnvironmentVariableIntValue("HW_TEST_LOAD_DELAY_MS"); }

// Rows a reading thread reads per statement: a writer of another connection waits for one
// statement at most, and the few chunks in flight stay small beside the rows.
constexpr int ThreadChunkRows = 2048;
// Least time between two joins of chunks into the rows while the threads read.
constexpr qint64 JoinGapMs = 40;

} // namespace

void setLoadWaitFactory(std::function<std::unique_ptr<LoadWait>(const QString& table)> factory)
{
    waitFactory() = std::move(factory);
}

int firstScreenRows()
{
    bool ok = false;
    const int rows = qEnvironmentVariableIntValue("HW_TEST_LOAD_ROWS", &ok);
    return ok && rows > 0 ? rows : 200;
}

struct SharedRows::Rest {
    RestPlan plan;
    std::optional<qint64> lastKey;          // key order: the last key read
    int chunkRows = 10000;
    bool done = false;
    bool busy = false;
    bool started = false;
    // Chunks read by threads of their own, joined part after part; none: read here.
    std::unique_ptr<RestReader> reader;
    int nextPart = 0;
    std::unique_ptr<RowLoader> loader;      // for chunks read here
    QElapsedTimer sinceTick;
};

SharedRows::SharedRows() = default;
SharedRows::~SharedRows()
{
    // The reading threads stop before anything they tell goes.
    m_rest.reset();
    // The last cursor may let go of the rows from within the timer's own signal.
    if (m_timer) {
        m_timer->stop();
        m_timer.release()->deleteLater();
    }
}

std::shared_ptr<SharedRows> SharedRows::acquire(Backend& db, const QString& table, const QString& layout)
{
    auto& registry = db.sharedRows();
    const QString key = normalTableName(table).toUpper() + QLatin1Char('\n') + layout;
    if (auto it = registry.find(key); it != registry.end()) {
        if (std::shared_ptr<SharedRows> live = it.value().lock())
            return live;
    }
    // Entries of closed tables expire; drop them so the registry does not grow.
    for (auto it = registry.begin(); it != registry.end();)
        it = it.value().expired() ? registry.erase(it) : std::next(it);
    auto rows = std::make_shared<SharedRows>();
    registry.insert(key, rows);
    return rows;
}

bool SharedRows::loading() const { return m_rest && !m_rest->done; }

qint64 SharedRows::rowsNotRead() const { return loading() ? std::max<qint64>(0, m_rest->plan.expected - m_rest->plan.read) : 0; }

void SharedRows::noteHeldKey(qint64 key)
{
    if (loading())
        m_rest->plan.held.insert(key);
}

void SharedRows::startRest(RestPlan plan)
{
    m_rest = std::make_unique<Rest>();
    m_rest->plan = std::move(plan);
    const int testRows = qEnvironmentVariableIntValue("HW_TEST_LOAD_ROWS");
    if (testRows > 0)
        m_rest->chunkRows = testRows;
    // Room for every row counted and a few more (rows written here meanwhile). Reserved only:
    // the pages come after the first screen, ahead of the chunks that fill them (touching a
    // million rows' columns up front took 70 ms to over a second here).
    {
        columnmemory::PagesOnTouch lazy;
        rows.reserve(int(std::clamp<qint64>(m_rest->plan.expected + ThreadChunkRows, 0, 50'000'000)));
    }
    m_timer = std::make_unique<QTimer>();
    m_timer->setSingleShot(true);
    std::weak_ptr<SharedRows> self = weak_from_this();
    QObject::connect(m_timer.get(), &QTimer::timeout, [self] {
        const std::shared_ptr<SharedRows> keep = self.lock();
        if (!keep || !keep->loading())
            return;
        try {
            keep->tick();
        } catch (...) {
            // The connection failed between two chunks: the next action that needs the rows
            // reads them and reports the error where it can be shown.
        }
    });
    // The threads start once the window is up: nothing competes with the first screen.
    m_timer->setInterval(0);
    m_timer->start();
}

void SharedRows::scheduleChunk()
{
    if (m_timer && loading() && !m_rest->reader) {
        m_timer->setInterval(testDelayMs());
        m_timer->start();
    }
}

void SharedRows::onChunkQueued()
{
    if (!m_timer || !loading() || !m_rest->reader)
        return;
    // A few joins a second: each one costs the window an update. The last chunk joins at once,
    // and so do chunks that keep the threads waiting.
    const bool now = testDelayMs() > 0 || m_rest->reader->allQueued() || m_rest->reader->pressing();
    if (m_timer->isActive() && !now)
        return;
    m_timer->setInterval(now ? 0 : int(std::max<qint64>(0, JoinGapMs - m_rest->sinceTick.elapsed())));
    m_timer->start();
}

void SharedRows::tick()
{
    Rest& r = *m_rest;
    if (r.busy)
        return;
    if (!r.started) {
        startReading();
        if (r.reader)
            return;             // the threads tell when chunks are there
        scheduleChunk();
        return;
    }
    const int from = rows.rowCount();
    bool done = false;
    if (r.reader) {
        done = takeReady();
        if (!done && !r.reader->failure().isEmpty()) {
            dropReader();
            scheduleChunk();
        }
    } else {
        done = readChunkHere();
        if (!done)
            scheduleChunk();
    }
    r.sinceTick.restart();
    tellAppended(from, rows.rowCount());
    if (done)
        complete();
}

void SharedRows::tellAppended(int from, int to)
{
    // The grids grow with each chunk that continues their order.
    if (!m_rest->plan.inOrder || to <= from)
        return;
    const std::shared_ptr<SharedRows> keep = shared_from_this();
    const std::vector<Table*> told = cursors;
    for (Table* t : told)
        if (std::find(cursors.begin(), cursors.end(), t) != cursors.end())
            t->sharedRowsAppended(from, to);
}

void SharedRows::startReading()
{
    Rest& r = *m_rest;
    r.started = true;
    r.sinceTick.start();
    std::function<std::unique_ptr<Backend>()> opener = Engine::instance().backend(r.plan.alias).readerOpener();
    if (!opener)
        return;
    r.chunkRows = qEnvironmentVariableIntValue("HW_TEST_LOAD_ROWS") > 0 ? r.chunkRows : ThreadChunkRows;
    std::weak_ptr<SharedRows> self = weak_from_this();
    QTimer* context = m_timer.get();
    // Called on a reading thread: the rows' own thread takes the chunks. The reader, and with
    // it the threads, ends before the timer goes.
    auto wake = [self, context] {
        QMetaObject::invokeMethod(
            context,
            [self] {
                if (const std::shared_ptr<SharedRows> keep = self.lock())
                    keep->onChunkQueued();
            },
            Qt::QueuedConnection);
    };
    // Two threads at least, so that the load works the same way on every machine.
    const int threads = std::clamp(QThread::idealThreadCount(), 2, 4);
    r.reader = std::make_unique<RestReader>(r.plan, rows, splitRest(), threads, r.chunkRows, testDelayMs(), std::move(opener),
                                            wake, rows.roomAhead());
    r.nextPart = 0;
}

std::vector<RestPart> SharedRows::splitRest()
{
    Rest& r = *m_rest;
    const RestPlan& p = r.plan;
    const RestPart whole{RestPos::after(p, r.lastKey), std::nullopt};
    // Three quarters of a chunk each (on average), so that the threads read side by side close to
    // the rows joined, and a part mostly takes one statement, not a second one for a few rows.
    int parts = int(std::clamp<qint64>((p.expected - p.read) * 4 / (3 * qint64(r.chunkRows)), 1, 8192));
    if (parts < 2)
        return {whole};
    // Split at values evenly apart between the last row read and the largest value: a guess
    // at equal parts that needs only the index's two ends.
    const bool byKey = !p.inOrder || p.orderField.isEmpty();
    const QString column = byKey ? p.keyField : p.orderField;
    try {
        Backend& db = Engine::instance().backend(p.alias);
        const auto end = [&](const char* fn) -> std::optional<qint64> {
            auto c = db.select(QStringLiteral("SELECT %1(%2) FROM %3").arg(QLatin1String(fn), column, p.table));
            if (!c->next() || c->isNull(0))
                return std::nullopt;
            return !byKey && p.orderIsDate ? qint64(c->dateJulianDay(0)) : c->intValue(0);
        };
        const std::optional<qint64> hi = end("MAX");
        std::optional<qint64> lo;
        if (whole.from.kind == RestPos::Kind::Start || whole.from.kind == RestPos::Kind::NullsAfterKey)
            lo = end("MIN");
        else
            lo = byKey ? whole.from.key : whole.from.value;
        if (!hi || !lo)
            return {whole};
        parts = int(std::min<qint64>(parts, *hi - *lo));
        if (parts < 2)
            return {whole};
        const auto border = [&](int i) { return *lo + qint64(__int128(*hi - *lo) * i / parts); };
        std::vector<RestPart> out;
        for (int i = 0; i < parts; ++i) {
            RestPart part = whole;
            if (i > 0) {
                part.from.kind = RestPos::Kind::FromValue;
                part.from.value = border(i);
            }
            if (i + 1 < parts)
                part.until = border(i + 1);
            out.push_back(part);
        }
        return out;
    } catch (const HwError&) {
        return {whole};
    }
}

void SharedRows::integrate(RestChunk& chunk)
{
    Rest& r = *m_rest;
    const int n = chunk.rows.rowCount();
    if (n == 0)
        return;
    r.plan.lastKey = chunk.keys.back();
    r.lastKey = chunk.keys.back();
    if (r.plan.inOrder && r.plan.orderCol >= 0) {
        r.plan.lastOrderNull = chunk.lastOrderNull;
        if (!chunk.lastOrderNull)
            r.plan.lastOrder = chunk.lastOrder;
    }
    const int base = rows.rowCount();
    if (r.plan.held.empty()) {
        rows.appendMovedFrom(chunk.rows);
    } else {
        // Rows this process wrote meanwhile (or the first screen's, in key order) are held already.
        std::vector<int> keep;
        keep.reserve(size_t(n));
        for (int i = 0; i < n; ++i)
            if (!r.plan.held.count(chunk.keys[size_t(i)]))
                keep.push_back(i);
        rows.appendMovedFrom(chunk.rows, &keep);
    }
    r.plan.read += rows.rowCount() - base;
    // Rows of the first screen's order up to the last one read are all held now.
    if (r.plan.inOrder && rows.rowCount() > base)
        firstScreenLast = rows.rowCount() - 1;
}

bool SharedRows::takeReady()
{
    Rest& r = *m_rest;
    r.busy = true;
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{r.busy};
    while (r.nextPart < r.reader->parts()) {
        bool partDone = false;
        for (std::unique_ptr<RestChunk>& chunk : r.reader->take(r.nextPart)) {
            integrate(*chunk);
            partDone = chunk->partDone;
            r.reader->giveBack(std::move(chunk));
        }
        if (!partDone)
            return false;
        ++r.nextPart;
    }
    return true;
}

bool SharedRows::readChunkHere()
{
    Rest& r = *m_rest;
    if (r.busy || r.done)
        return r.done;
    r.busy = true;
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{r.busy};
    RestChunk chunk;
    chunk.rows.setColumnsLike(rows);
    chunk.keys.reserve(size_t(r.chunkRows));
    if (!r.loader)
        r.loader = std::make_unique<RowLoader>(chunk.rows, r.plan.columns, true);
    RestPos pos = RestPos::after(r.plan, r.lastKey);
    // A chunk that fails is dropped whole: the next try starts after the last row joined.
    const bool done = readRestChunk(Engine::instance().backend(r.plan.alias), r.plan, pos, std::nullopt, r.chunkRows,
                                    *r.loader, chunk);
    integrate(chunk);
    return done;
}

void SharedRows::dropReader()
{
    // Chunks of later parts read already go with it: the rest continues after the last row joined.
    m_rest->reader.reset();
}

void SharedRows::complete()
{
    if (!m_rest || m_rest->done)
        return;
    m_rest->done = true;
    m_rest->reader.reset();
    m_rest->loader.reset();
    m_rest->plan.held.clear();
    m_keyOrderValid = false;
    if (m_rest->plan.inOrder && !m_rest->plan.orderField.isEmpty() && changedElsewhereDuringLoad())
        dropDoubles();
    // A cursor told may close or open others: walk a copy, skip those gone meanwhile.
    const std::shared_ptr<SharedRows> keep = shared_from_this();
    const std::vector<Table*> told = cursors;
    for (Table* t : told)
        if (std::find(cursors.begin(), cursors.end(), t) != cursors.end())
            t->sharedRowsComplete();
}

bool SharedRows::changedElsewhereDuringLoad() const
{
    // The counter was read before the first screen and follows this process's own writes (which
    // never bring a row twice): unmoved, no other workstation wrote the table meanwhile.
    try {
        return Catalog::changeCount(Engine::instance().backend(m_rest->plan.alias), m_rest->plan.table) != seenChange;
    } catch (...) {
        return true;
    }
}

const std::vector<int>& SharedRows::keyOrder(const std::vector<int>& keyCols)
{
    if (m_keyOrderValid)
        return m_keyOrder;
    std::vector<int>& order = m_keyOrder;
    order.clear();
    order.reserve(size_t(rows.rowCount()));
    for (int r = 0; r < rows.rowCount(); ++r)
        if (!rows.deleted(r))
            order.push_back(r);
    const auto less = [&](int a, int b) {
        for (int col : keyCols)
            if (const int c = rows.compareRows(a, b, col, false))
                return c < 0;
        return a < b;
    };
    // Rows mostly arrive in key order already.
    if (!std::is_sorted(order.begin(), order.end(), less))
        std::sort(order.begin(), order.end(), less);
    m_keyOrderValid = true;
    return m_keyOrder;
}

void SharedRows::dropDoubles()
{
    // Read in another order than the key's, a row another workstation moved meanwhile may have
    // come twice: the copy read later is the newer one. The key order is needed for the next
    // re-read anyway.
    const int keyCol = m_rest->plan.keyCol;
    keyOrder({keyCol});
    std::vector<int>& order = m_keyOrder;
    size_t kept = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i + 1 < order.size() && rows.compareRows(order[i], order[i + 1], keyCol, false) == 0) {
            rows.markDeleted(order[i]);
            continue;
        }
        order[kept++] = order[i];
    }
    doublesDropped = doublesDropped || kept < order.size();
    order.resize(kept);
}

void SharedRows::finishLoading()
{
    if (!loading())
        return;
    const std::shared_ptr<SharedRows> keep = shared_from_this();
    std::unique_ptr<LoadWait> wait;
    if (waitFactory())
        wait = waitFactory()(m_rest->plan.table);
    const int delay = testDelayMs();
    if (!m_rest->started)
        startReading();
    while (loading()) {
        Rest& r = *m_rest;
        if (r.busy)
            throw EngineError(QStringLiteral("Die Tabelle %1 wird noch gelesen").arg(r.plan.table), EngineCode::Generic);
        bool done = false;
        if (r.reader) {
            done = takeReady();
            if (!done) {
                if (!r.reader->failure().isEmpty())
                    dropReader();
                else
                    r.reader->waitForChunk(r.nextPart, 100);
            }
        } else {
            if (delay > 0)
                QThread::msleep(uint(delay));
            done = readChunkHere();
        }
        if (done) {
            complete();
            break;
        }
        if (wait)
            wait->progress(r.plan.read, r.plan.expected);
    }
    if (m_timer)
        m_timer->stop();
}
