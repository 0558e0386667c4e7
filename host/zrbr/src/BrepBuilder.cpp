/*
 * Collects a boundary-representation body piece by piece into the engine's Body as plain index
 * lists, then hands the whole Body to buildModelerGeometry once. Each add call appends one element
 * and returns its index, or -1 when refused, and later calls refer to earlier elements by these
 * ids: vertices before edges, a complex before its shells, a shell before its faces, a face before
 * its loops, and a loop and an edge before their coedges. Host curves and surfaces are converted
 * to kernel form and copied, with edge parameters moved by the kernel's shift. Before set or after
 * finish, every add is refused, and each finish adds its time to process-wide counters.
 */
#include "zrbr/ZrBrepBuilder.h"

#include <Geom2d_BSplineCurve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>

#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>

#include <zrbase/GeExInterface.h>
#include <zrbase/ZrGeNurbCurve2d.h>

#include "BodyDescription.h"
#include "zrbr/ZrModelerGeometry.h"

AcisBrepBuilderTD::AcisBrepBuilderTD(BrepType type) : m_body(new Body(type)) {}
AcisBrepBuilderTD::~AcisBrepBuilderTD() = default;
BrepType AcisBrepBuilderTD::brepType() const { return m_body->type; }

namespace {

using Body = AcisBrepBuilderTD::Body;

// True only for an existing index, so -1 from a refused add is rejected; with three elements, ids
// 0 to 2 pass and 3 fails.
template <typename T>
bool named(const std::vector<T>& list, int id)
{
    return id >= 0 && static_cast<std::size_t>(id) < list.size();
}

// Returns the new element's index, so the first element of an empty list gets 0.
template <typename T>
int appended(std::vector<T>& list, T&& element)
{
    list.push_back(std::move(element));
    return static_cast<int>(list.size()) - 1;
}

// Below this length an edge with one vertex is a degenerate edge.
bool hasNoLength(const ZrGeCurve3d& curve, const ZrGeInterval& range)
{
    // Both conditions must hold: a tiny curve over an unbounded range is not degenerate.
    return GeExInterface::get().curveSize(curve) <= Precision::Confusion() && range.isBounded();
}

// The host parameter curve as a kernel spline over the kernel surface's
// parameters and the kernel edge's parameter (host parameter + shift).
Handle(Geom2d_BSplineCurve) kernelParameterCurve(const ZrGeCurve2d& curve, const GeKernel::Surface& surface,
                                                 double shift)
{
    std::unique_ptr<ZrGeNurbCurve2d> converted;
    const ZrGeNurbCurve2d* nurbs = nullptr;
    // A spline is used in place; any other kind is converted, and the unique_ptr owns the
    // converted curve only for the length of this call.
    if (curve.isKindOf(ZrGe::kNurbCurve2d)) {
        nurbs = static_cast<const ZrGeNurbCurve2d*>(&curve);
    } else {
        converted.reset(GeExInterface::get().convertToNurbCurve(curve, ZrGeContext::gTol, true));
        nurbs = converted.get();
    }
    // A failed conversion yields a null curve, and the caller stores that as no parameter curve.
    if (!nurbs)
        return nullptr;
    const Handle(Geom2d_BSplineCurve) kept = GeKernel::spline(*nurbs);
    if (kept.IsNull())
        return nullptr;
    // The poles and knots are edited below, so the work is done on a copy and the spline returned
    // by GeKernel::spline stays as it was.
    Handle(Geom2d_BSplineCurve) result = Handle(Geom2d_BSplineCurve)::DownCast(kept->Copy());
    for (int i = 1; i <= result->NbPoles(); ++i) {
        const gp_Pnt2d pole = result->Pole(i);
        // Each pole is mapped from host surface parameters to kernel surface parameters.
        result->SetPole(i, surface.toKernel(ZrGePoint2d(pole.X(), pole.Y())));
    }
    // Moving the knots makes the curve's parameter match the edge's kernel parameter: knots 0 to 1
    // with a shift of 0.5 become 0.5 to 1.5.
    if (shift != 0.0) {
        TColStd_Array1OfReal knots(1, result->NbKnots());
        result->Knots(knots);
        for (int i = knots.Lower(); i <= knots.Upper(); ++i)
            knots(i) += shift;
        result->SetKnots(knots);
    }
    return result;
}

} // namespace

namespace {

// Atomic because builds on any thread add to these totals, which count every finish in the
// process.
std::atomic<long long> buildNanoseconds{0};
std::atomic<long long> buildCpuNanoseconds{0};

long long threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Two seconds and five nanoseconds give 2000000005.
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Adds the time from its making to its end to the process's build time,
// both as elapsed time and as the building thread's processor time.
class BuildClock {
public:
    BuildClock() : m_start(std::chrono::steady_clock::now()), m_cpuStart(threadCpuNanoseconds()) {}
    ~BuildClock()
    {
        buildNanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                                  m_start)
                                .count();
        buildCpuNanoseconds += threadCpuNanoseconds() - m_cpuStart;
    }
    // Copying is blocked so each measurement is added only once.
    BuildClock(const BuildClock&) = delete;
    BuildClock& operator=(const BuildClock&) = delete;

private:
    std::chrono::steady_clock::time_point m_start;
    long long m_cpuStart;
};

} // namespace

// A total of 1500000000 nanoseconds reads as 1.5 seconds.
double zrbrBuildSeconds() { return static_cast<double>(buildNanoseconds.load()) * 1e-9; }
double zrbrBuildCpuSeconds() { return static_cast<double>(buildCpuNanoseconds.load()) * 1e-9; }

ZrBrepBuilder::ZrBrepBuilder() = default;
ZrBrepBuilder::~ZrBrepBuilder() = default;

// Replaces any earlier engine and opens the builder for adds again; a null engine is refused and
// leaves the builder as it was.
Nimb::ErrorStatus ZrBrepBuilder::set(AcisBrepBuilderTD* engine)
{
    if (!engine)
        return Nimb::eNullObjectPointer;
    m_engine.reset(engine);
    m_finished = false;
    return Nimb::eOk;
}

ZrBrepBuilder::Id ZrBrepBuilder::addVertex(const ZrGePoint3d& point)
{
    if (!m_engine || m_finished)
        return -1;
    return appended(m_engine->body().vertices, Body::Vertex{GeKernel::toGp(point)});
}

ZrBrepBuilder::Id ZrBrepBuilder::addEdge(const ZrGeCurve3d& curve, Id startVertex, Id endVertex)
{
    if (!m_engine || m_finished)
        return -1;
    Body& body = m_engine->body();
    // Both vertices must already exist; a start equal to the end is allowed, as for closed or
    // degenerate edges.
    if (!named(body.vertices, startVertex) || !named(body.vertices, endVertex))
        return -1;
    ZrGeInterval range;
    curve.getInterval(range);
    // Equal bounds pass this check, but only a degenerate edge can use them; the next check
    // refuses them for any edge with a curve.
    if (!range.isBounded() || range.upperBound() < range.lowerBound())
        return -1;
    Body::Edge edge;
    edge.startVertex = startVertex;
    edge.endVertex = endVertex;
    // A degenerate edge keeps its vertex but no curve.
    if (startVertex == endVertex && hasNoLength(curve, range)) {
        edge.degenerate = true;
        return appended(body.edges, std::move(edge));
    }
    try {
        const GeKernel::Curve kernel = GeKernel::curve(curve);
        if (kernel.curve.IsNull() || !(range.upperBound() > range.lowerBound()))
            return -1;
        // The engine keeps a copy: host objects may share their kernel form.
        edge.curve = Handle(Geom_Curve)::DownCast(kernel.curve->Copy());
        // A host range of 0 to 1 with a kernel shift of 0.5 gives first 0.5 and last 1.5.
        edge.first = range.lowerBound() + kernel.shift;
        edge.last = range.upperBound() + kernel.shift;
    } catch (const Standard_Failure&) {
        return -1;
    }
    return appended(body.edges, std::move(edge));
}

ZrBrepBuilder::Id ZrBrepBuilder::addComplex()
{
    if (!m_engine || m_finished)
        return -1;
    return appended(m_engine->body().complexes, Body::Complex());
}

ZrBrepBuilder::Id ZrBrepBuilder::addShell(Id complex)
{
    if (!m_engine || m_finished || !named(m_engine->body().complexes, complex))
        return -1;
    Body& body = m_engine->body();
    const int shell = appended(body.shells, Body::Shell());
    // The shell is listed under its complex so the body can be walked from complex down to face.
    body.complexes[complex].shells.push_back(shell);
    return shell;
}

ZrBrepBuilder::Id ZrBrepBuilder::addFace(Id shell, const ZrGeSurface& surface, bool reversed)
{
    if (!m_engine || m_finished || !named(m_engine->body().shells, shell) || !surface.isValid())
        return -1;
    Body::Face face;
    try {
        face.surface = GeKernel::surface(surface);
        if (face.surface.surface.IsNull())
            return -1;
        // The surface is copied for the same reason as an edge's curve.
        face.surface.surface = Handle(Geom_Surface)::DownCast(face.surface.surface->Copy());
    } catch (const Standard_Failure&) {
        return -1;
    }
    face.reversed = reversed;
    Body& body = m_engine->body();
    const int id = appended(body.faces, std::move(face));
    body.shells[shell].faces.push_back(id);
    return id;
}

// A missing engine or a finished builder gives a different status from a bad face id; a later
// colour replaces an earlier one.
Nimb::ErrorStatus ZrBrepBuilder::setFaceColor(Id face, std::uint32_t colour)
{
    if (!m_engine || m_finished)
        return Nimb::eNotApplicable;
    if (!named(m_engine->body().faces, face))
        return Nimb::eInvalidIndex;
    Body::Face& entry = m_engine->body().faces[face];
    entry.hasColour = true;
    entry.colour = colour;
    return Nimb::eOk;
}

ZrBrepBuilder::Id ZrBrepBuilder::addLoop(Id face)
{
    if (!m_engine || m_finished || !named(m_engine->body().faces, face))
        return -1;
    Body& body = m_engine->body();
    Body::Loop loop;
    // The loop keeps its face so addCoedge can find the surface for the parameter curve.
    loop.face = face;
    const int id = appended(body.loops, std::move(loop));
    body.faces[face].loops.push_back(id);
    return id;
}

Nimb::ErrorStatus ZrBrepBuilder::addCoedge(Id loop, Id edge, bool reversed, const ZrGeCurve2d* parameterCurve)
{
    if (!m_engine || m_finished)
        return Nimb::eNotApplicable;
    Body& body = m_engine->body();
    if (!named(body.loops, loop) || !named(body.edges, edge))
        return Nimb::eInvalidIndex;
    Body::Coedge coedge;
    coedge.edge = edge;
    coedge.reversed = reversed;
    const Body::Edge& used = body.edges[edge];
    // Degenerate edges never take a given parameter curve.
    if (parameterCurve && !used.degenerate) {
        try {
            // The host curve's parameter is the kernel edge's less the shift.
            ZrGeInterval range;
            parameterCurve->getInterval(range);
            const double shift = used.first - range.lowerBound();
            const Body::Face& face = body.faces[body.loops[loop].face];
            // The curve is kept only when its range, moved by the shift, matches the edge's: edge
            // 0.5 to 1.5 with curve range 0 to 1 gives shift 0.5 and a difference of 0, so it is
            // kept; curve range 0 to 2 gives a difference of -1, so it is dropped and left null.
            if (std::fabs(used.last - shift - range.upperBound()) <= Precision::PConfusion())
                coedge.parameterCurve = kernelParameterCurve(*parameterCurve, face.surface, shift);
        } catch (const Standard_Failure&) {
            coedge.parameterCurve.Nullify(); // the modeler computes one
        }
    }
    // Coedges keep the order of the calls within their loop.
    body.loops[loop].coedges.push_back(std::move(coedge));
    return Nimb::eOk;
}

ZrRxObjectPtr ZrBrepBuilder::finish()
{
    if (!m_engine) {
        m_refusal = "no engine";
        return ZrRxObjectPtr();
    }
    if (m_finished) {
        m_refusal = "finished already";
        return ZrRxObjectPtr();
    }
    // Set before building, so a second call is refused even when this build fails.
    m_finished = true;
    // The clock's lifetime covers the build, and it adds its time when finish returns.
    const BuildClock clock;
    BodyBuildOptions options;
    options.validate = m_validate;
    options.heal = m_heal;
    options.gapCap = gapCap;
    // On failure the build leaves its reason in m_refusal and the returned pointer holds no
    // object.
    return ZrRxObjectPtr(buildModelerGeometry(m_engine->body(), options, m_refusal));
}
