#include "Layout.h"

#include "platform/CLocale.h"
#include "platform/File.h"
#include "platform/Gbk.h"

#include <QSaveFile>
#include <QString>

#include <gvc.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <numbers>
#include <numeric>
#include <set>

namespace pelmora::network {
namespace {

// Networks of more layout nodes than this go to sfdp, the others to neato.
constexpr size_t kNeatoLimit = 1000;
// The distance between the buses of one substation, wide enough for a transformer figure
// between them and the figures that hang from each bus.
constexpr double kStationSpacing = 96;
// A substation node's footprint beyond its buses' circle.
constexpr double kStationMargin = 110;
constexpr int kMaxCoordinate = 1000000;

char* S(const char* s) {
    return const_cast<char*>(s);
}

// Union-find over the buses that transformers join.
class Stations {
public:
    explicit Stations(const Case& c) : m_parent(c.buses.size()) {
        std::iota(m_parent.begin(), m_parent.end(), size_t(0));
        for (const Branch& b : c.branches)
            if (c.IsTransformer(b))
                m_parent[Find(b.iFrom)] = Find(b.iTo);
        for (size_t i = 0; i < m_parent.size(); ++i) {
            const size_t r = Find(i);
            auto [it, bNew] = m_index.emplace(r, m_members.size());
            if (bNew)
                m_members.emplace_back();
            m_members[it->second].push_back(i);
            m_of.push_back(it->second);
        }
        // Highest voltage first, then by bus number, so that the placement does not depend
        // on the order of the file's rows.
        for (std::vector<size_t>& m : m_members)
            std::sort(m.begin(), m.end(), [&](size_t a, size_t b) {
                const Bus &x = c.buses[a], &y = c.buses[b];
                return x.fBaseKv != y.fBaseKv ? x.fBaseKv > y.fBaseKv : x.nNumber < y.nNumber;
            });
    }
    size_t Count() const { return m_members.size(); }
    size_t Of(size_t iBus) const { return m_of[iBus]; }
    const std::vector<size_t>& Members(size_t s) const { return m_members[s]; }
    // The radius of the circle the station's buses stand on.
    double Radius(size_t s) const {
        const size_t n = m_members[s].size();
        return n < 2 ? 0 : kStationSpacing / 2 / std::sin(std::numbers::pi / double(n));
    }

private:
    size_t Find(size_t i) {
        while (m_parent[i] != i)
            i = m_parent[i] = m_parent[m_parent[i]];
        return i;
    }
    std::vector<size_t> m_parent;
    std::map<size_t, size_t> m_index;
    std::vector<std::vector<size_t>> m_members;
    std::vector<size_t> m_of;
};

// The process's Graphviz context. Making one reads Graphviz's plugin configuration, and the
// first layout in it loads the layout plugin: together about as long as the layout of a
// ten-bus network takes, so every layout shares one context, made when the first asks for it.
// Graphviz keeps state of its own between the calls of a layout, so one layout runs at a time.
class Context {
public:
    static Context& Get() {
        static Context context;
        return context;
    }
    GVC_t* Gvc() const { return m_pGvc; }
    std::mutex& Lock() { return m_lock; }

private:
    // Graphviz finds its layout plugins through the configuration that Debian's package
    // keeps up to date.
    Context() : m_pGvc(gvContext()) {}
    ~Context() { gvFreeContext(m_pGvc); }
    GVC_t* m_pGvc;
    std::mutex m_lock;
};

// One graph in the shared context, for one layout.
class Graphviz {
public:
    Graphviz() : m_lock(Context::Get().Lock()), m_pGvc(Context::Get().Gvc()) {
        m_pGraph = agopen(S("network"), Agundirected, nullptr);
    }
    ~Graphviz() {
        if (m_bLaidOut)
            gvFreeLayout(m_pGvc, m_pGraph);
        agclose(m_pGraph);
    }
    Graphviz(const Graphviz&) = delete;
    Graphviz& operator=(const Graphviz&) = delete;

    void Set(int nKind, const char* lpszName, const char* lpszDefault) {
        agattr(m_pGraph, nKind, S(lpszName), S(lpszDefault));
    }
    Agnode_t* Node(size_t i) {
        const std::string name = std::to_string(i);
        return agnode(m_pGraph, S(name.c_str()), 1);
    }
    void Edge(Agnode_t* a, Agnode_t* b) { agedge(m_pGraph, a, b, nullptr, 1); }
    bool Run(Engine engine) {
        // sfdp starts from positions of the C library's generators without seeding them, so a
        // second layout in one process would differ from the first; it is seeded here.
        srand48(1);
        std::srand(1);
        m_bLaidOut = gvLayout(m_pGvc, m_pGraph, engine == Engine::Sfdp ? "sfdp" : "neato") == 0;
        return m_bLaidOut;
    }
    Agraph_t* Graph() { return m_pGraph; }

private:
    std::lock_guard<std::mutex> m_lock;
    GVC_t* m_pGvc;
    Agraph_t* m_pGraph;
    bool m_bLaidOut = false;
};

// The attributes both layouts share: a fixed start, so that a case gives the same picture
// every time, and no overlapping nodes.
void CommonAttributes(Graphviz& gv, Engine engine) {
    CLocaleScope cLocale; // Graphviz reads its numbers with the C library
    gv.Set(AGRAPH, "start", "1");
    gv.Set(AGRAPH, "overlap", engine == Engine::Sfdp ? "prism" : "false");
    gv.Set(AGRAPH, "splines", "false");
    gv.Set(AGNODE, "shape", "box");
    gv.Set(AGNODE, "fixedsize", "true");
    gv.Set(AGNODE, "label", "");
    if (engine == Engine::Sfdp)
        gv.Set(AGRAPH, "K", "1.6");
    else
        gv.Set(AGEDGE, "len", "2.2");
}

std::string Number(double d) {
    CLocaleScope cLocale;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", d);
    return buf;
}

} // namespace

Engine EngineFor(const Case& c) {
    return Stations(c).Count() > kNeatoLimit ? Engine::Sfdp : Engine::Neato;
}

std::optional<std::vector<Point>> LayOut(const Case& c, Engine engine, std::string& error) {
    const Stations stations(c);
    if (engine == Engine::Auto)
        engine = stations.Count() > kNeatoLimit ? Engine::Sfdp : Engine::Neato;
    std::vector<std::pair<double, double>> centre(stations.Count());
    if (stations.Count() > 1) {
        Graphviz gv;
        CommonAttributes(gv, engine);
        gv.Set(AGNODE, "width", "1");
        gv.Set(AGNODE, "height", "1");
        std::vector<Agnode_t*> nodes;
        for (size_t s = 0; s < stations.Count(); ++s) {
            Agnode_t* n = gv.Node(s);
            const std::string side = Number((2 * stations.Radius(s) + kStationMargin) / 72.0);
            agsafeset(n, S("width"), S(side.c_str()), S("1"));
            agsafeset(n, S("height"), S(side.c_str()), S("1"));
            nodes.push_back(n);
        }
        std::set<std::pair<size_t, size_t>> edges;
        for (const Branch& b : c.branches) {
            size_t s = stations.Of(b.iFrom), t = stations.Of(b.iTo);
            if (s == t)
                continue;
            if (s > t)
                std::swap(s, t);
            if (edges.emplace(s, t).second)
                gv.Edge(nodes[s], nodes[t]);
        }
        if (!gv.Run(engine)) {
            error = "Graphviz could not lay the network out";
            return std::nullopt;
        }
        for (size_t s = 0; s < stations.Count(); ++s) {
            // Graphviz's y axis points up; the drawing's points down.
            centre[s] = {ND_coord(nodes[s]).x, -ND_coord(nodes[s]).y};
        }
    }
    std::vector<Point> at(c.buses.size());
    double minX = 0, minY = 0;
    bool bFirst = true;
    for (size_t s = 0; s < stations.Count(); ++s) {
        const std::vector<size_t>& m = stations.Members(s);
        const double r = stations.Radius(s);
        for (size_t k = 0; k < m.size(); ++k) {
            // The first (highest voltage) on top, the others clockwise round the circle.
            const double a =
                -std::numbers::pi / 2 + 2 * std::numbers::pi * double(k) / double(m.size());
            const double x = centre[s].first + r * std::cos(a);
            const double y = centre[s].second + r * std::sin(a);
            at[m[k]] = Point{int(std::lround(x)), int(std::lround(y))};
            if (bFirst || x < minX)
                minX = x;
            if (bFirst || y < minY)
                minY = y;
            bFirst = false;
        }
    }
    // The top-left bus near (0, 0); the scene adds its own margins.
    const int dx = int(std::lround(minX)), dy = int(std::lround(minY));
    for (Point& p : at) {
        p.x = std::clamp(p.x - dx, -kMaxCoordinate, kMaxCoordinate);
        p.y = std::clamp(p.y - dy, -kMaxCoordinate, kMaxCoordinate);
    }
    return at;
}

bool LayOutPlainGraph(const Case& c, Engine engine) {
    if (engine == Engine::Auto)
        engine = EngineFor(c);
    Graphviz gv;
    CommonAttributes(gv, engine);
    gv.Set(AGNODE, "width", "1.5");
    gv.Set(AGNODE, "height", "1.1");
    std::vector<Agnode_t*> nodes;
    for (size_t i = 0; i < c.buses.size(); ++i)
        nodes.push_back(gv.Node(i));
    for (const Branch& b : c.branches)
        gv.Edge(nodes[b.iFrom], nodes[b.iTo]);
    return gv.Run(engine);
}

std::optional<std::vector<Point>> ReadLayoutFile(const std::string& path, const Case& c,
                                                 std::string& error) {
    std::string text;
    {
        CFile file;
        if (!file.Open(CString(Utf8ToGbk(path).value_or(path)),
                       CFile::modeRead | CFile::typeBinary)) {
            error = path + ": cannot open the file";
            return std::nullopt;
        }
        try {
            const DWORD nLength = file.GetLength();
            if (nLength > (256u << 20)) {
                error = path + ": the file is larger than 256 MiB";
                return std::nullopt;
            }
            text.resize(nLength);
            text.resize(file.Read(text.data(), UINT(nLength)));
        } catch (CException* e) {
            e->Delete();
            error = path + ": cannot read the file";
            return std::nullopt;
        }
    }
    CLocaleScope cLocale;
    std::vector<Point> at(c.buses.size());
    std::vector<int> given(c.buses.size(), 0);
    auto fail = [&](int nLine, const std::string& message) {
        error = path + ":" + std::to_string(nLine) + ": " + message;
        return std::nullopt;
    };
    int nLine = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++nLine;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::vector<std::string> fields;
        for (size_t i = 0;;) {
            const size_t comma = line.find(',', i);
            std::string f =
                line.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
            const size_t a = f.find_first_not_of(" \t"), z = f.find_last_not_of(" \t");
            fields.push_back(a == std::string::npos ? std::string() : f.substr(a, z - a + 1));
            if (comma == std::string::npos)
                break;
            i = comma + 1;
        }
        if (fields.size() != 3)
            return fail(nLine, "a row is bus,x,y; this one has " + std::to_string(fields.size()) +
                                   " field(s)");
        if (fields[0] == "bus" && fields[1] == "x" && fields[2] == "y")
            continue;
        long long v[3];
        for (int k = 0; k < 3; ++k) {
            errno = 0;
            char* pEnd = nullptr;
            const double d = std::strtod(fields[size_t(k)].c_str(), &pEnd);
            const bool bWhole = k == 0;
            if (fields[size_t(k)].empty() || errno != 0 ||
                pEnd != fields[size_t(k)].c_str() + fields[size_t(k)].size() || !std::isfinite(d) ||
                std::fabs(d) > kMaxCoordinate || (bWhole && d != std::floor(d)))
                return fail(nLine,
                            std::string(k == 0   ? "the bus"
                                        : k == 1 ? "x"
                                                 : "y") +
                                " '" + fields[size_t(k)] + "' is not " +
                                (bWhole ? "a bus number" : "a number from -1000000 to 1000000"));
            v[k] = std::llround(d);
        }
        const std::optional<size_t> i = c.FindBus(int(v[0]));
        if (!i)
            return fail(nLine, "the case has no bus " + std::to_string(v[0]));
        if (given[*i])
            return fail(nLine, "bus " + std::to_string(v[0]) + " is given twice; first on line " +
                                   std::to_string(given[*i]));
        given[*i] = nLine;
        at[*i] = Point{int(v[1]), int(v[2])};
    }
    size_t nMissing = 0;
    int nFirst = 0;
    for (size_t i = 0; i < given.size(); ++i)
        if (!given[i] && nMissing++ == 0)
            nFirst = c.buses[i].nNumber;
    if (nMissing) {
        error = path + ": no position for bus " + std::to_string(nFirst) +
                (nMissing > 1 ? " and " + std::to_string(nMissing - 1) + " more" : "");
        return std::nullopt;
    }
    return at;
}

bool WriteLayoutFile(const std::string& path, const Case& c, const std::vector<Point>& at,
                     std::string& error) {
    std::string text = "bus,x,y\n";
    for (size_t i = 0; i < c.buses.size(); ++i)
        text += std::to_string(c.buses[i].nNumber) + "," + std::to_string(at[i].x) + "," +
                std::to_string(at[i].y) + "\n";
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit()) {
        error = path + ": cannot write the layout: " + file.errorString().toStdString();
        return false;
    }
    return true;
}

} // namespace pelmora::network
