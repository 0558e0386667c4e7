#include "geometry/SeparableMap.h"

#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Extrema_LocateExtPC.hxx>
#include <Extrema_POnCurv.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Standard_Failure.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <utility>

namespace {

// One kernel parameter's image on a line of the spline, found from the
// point the kernel surface has there. The search starts where a straight
// estimate of the map puts it; on a line that closes on itself, of the
// parameters that give the same point the one nearest that estimate is
// taken, so that a face's two sides at a seam stay apart.
class LineParameter {
public:
    LineParameter(const Handle(Geom_Curve)& line, double reach)
        : m_line(line), m_adaptor(line), m_reach(reach), m_first(line->FirstParameter()),
          m_last(line->LastParameter())
    {
        m_closedLength = line->Value(m_first).Distance(line->Value(m_last)) <= reach ? m_last - m_first : 0.0;
        // Set up once for every search: setting it up costs as much as a search.
        m_locator.Initialize(m_adaptor, m_adaptor.FirstParameter(), m_adaptor.LastParameter(), 1e-12);
    }
    LineParameter(const LineParameter&) = delete; // the locator keeps the adaptor's address
    LineParameter& operator=(const LineParameter&) = delete;

    // Fixes the straight estimate from two parameters of the kernel and the
    // points they give, which must lie inside the line.
    bool calibrate(double kernelA, const gp_Pnt& pointA, double kernelB, const gp_Pnt& pointB)
    {
        double a = 0.0, b = 0.0;
        m_slope = 0.0;
        m_offset = 0.5 * (m_first + m_last);
        if (!(kernelB != kernelA) || !search(pointA, m_offset, a) || !search(pointB, m_offset, b))
            return false;
        m_slope = (b - a) / (kernelB - kernelA);
        m_offset = a - m_slope * kernelA;
        return true;
    }

    // The image of a kernel parameter, looked up when it was found before:
    // every sample of an edge along this line's direction asks for the same
    // parameter. point is the kernel surface's point there. A map serves one
    // face, on the one thread that prepares it.
    bool find(double kernel, const gp_Pnt& point, double& parameter)
    {
        const auto known = m_found.find(kernel);
        if (known != m_found.end()) {
            parameter = known->second.second;
            return known->second.first;
        }
        const bool found = findAnew(kernel, point, parameter);
        m_found.emplace(kernel, std::make_pair(found, parameter));
        return found;
    }

private:
    bool findAnew(double kernel, const gp_Pnt& point, double& parameter)
    {
        const double estimate = m_slope * kernel + m_offset;
        if (!search(point, std::clamp(estimate, m_first, m_last), parameter))
            return false;
        if (m_closedLength > 0.0)
            for (const double other : {parameter - m_closedLength, parameter + m_closedLength})
                if (other >= m_first - 1e-12 && other <= m_last + 1e-12 &&
                    std::fabs(other - estimate) < std::fabs(parameter - estimate))
                    parameter = std::clamp(other, m_first, m_last);
        return true;
    }

    bool search(const gp_Pnt& point, double guess, double& parameter)
    {
        m_locator.Perform(point, guess);
        const Extrema_LocateExtPC& near = m_locator;
        if (near.IsDone() && near.IsMin() && near.SquareDistance() <= m_reach * m_reach) {
            parameter = near.Point().Parameter();
            return true;
        }
        // The line's ends are no extrema of the distance, but points of a
        // face's border lie there.
        const double ends[2] = {m_first, m_last};
        const int nearer = std::fabs(guess - m_first) <= std::fabs(guess - m_last) ? 0 : 1;
        for (const int end : {nearer, 1 - nearer})
            if (m_line->Value(ends[end]).Distance(point) <= m_reach) {
                parameter = ends[end];
                return true;
            }
        GeomAPI_ProjectPointOnCurve whole(point, m_line, m_first, m_last);
        if (whole.NbPoints() == 0 || whole.LowerDistance() > m_reach)
            return false;
        parameter = whole.LowerDistanceParameter();
        return true;
    }

    Handle(Geom_Curve) m_line;
    GeomAdaptor_Curve m_adaptor;
    double m_reach;
    double m_first, m_last;
    double m_closedLength = 0.0;
    double m_slope = 0.0, m_offset = 0.0;
    Extrema_LocateExtPC m_locator;
    std::unordered_map<double, std::pair<bool, double>> m_found;
};

// Of five values across [low, high], the one where the surface moves most
// along the other direction's parameter.
double liveliest(const Geom_Surface& surface, bool alongU, double at, double low, double high)
{
    double best = low, most = -1.0;
    for (int k = 0; k <= 4; ++k) {
        const double value = low + (high - low) * k / 4.0;
        gp_Pnt point;
        gp_Vec du, dv;
        if (alongU)
            surface.D1(at, value, point, du, dv);
        else
            surface.D1(value, at, point, du, dv);
        const double moves = (alongU ? du : dv).Magnitude();
        if (moves > most) {
            most = moves;
            best = value;
        }
    }
    return best;
}

} // namespace

bool separableMapOf(const TopoDS_Face& face, const Handle(Geom_BSplineSurface)& spline, ParameterMap& map)
{
    try {
        double u1 = 0.0, u2 = 0.0, v1 = 0.0, v2 = 0.0;
        BRepTools::UVBounds(face, u1, u2, v1, v2);
        if (!(u2 > u1) || !(v2 > v1))
            return false;
        TopLoc_Location location;
        const Handle(Geom_Surface) surface = BRep_Tool::Surface(face, location);
        const double size = surface->Value(u1, v1).Distance(surface->Value(u2, v2)) +
                            surface->Value(u1, v2).Distance(surface->Value(u2, v1));
        const double reach = std::max(1e-9, 1e-7 * size);
        const double vAt = liveliest(*surface, true, 0.5 * (u1 + u2), v1, v2);
        const double uAt = liveliest(*surface, false, 0.5 * (v1 + v2), u1, u2);

        GeomAPI_ProjectPointOnSurf onSpline(surface->Value(uAt, vAt), spline);
        if (onSpline.NbPoints() == 0 || onSpline.LowerDistance() > reach)
            return false;
        double x = 0.0, y = 0.0;
        onSpline.LowerDistanceParameters(x, y);
        const auto alongU = std::make_shared<LineParameter>(spline->VIso(y), reach);
        const auto alongV = std::make_shared<LineParameter>(spline->UIso(x), reach);
        const double ua = u1 + 0.25 * (u2 - u1), ub = u1 + 0.75 * (u2 - u1);
        const double va = v1 + 0.25 * (v2 - v1), vb = v1 + 0.75 * (v2 - v1);
        if (!alongU->calibrate(ua, surface->Value(ua, vAt), ub, surface->Value(ub, vAt)) ||
            !alongV->calibrate(va, surface->Value(uAt, va), vb, surface->Value(uAt, vb)))
            return false;
        auto pointwise = [surface, alongU, alongV, uAt, vAt](double u, double v, double& hostU, double& hostV) {
            return alongU->find(u, surface->Value(u, vAt), hostU) && alongV->find(v, surface->Value(uAt, v), hostV);
        };
        for (const auto& f : {std::make_pair(0.0, 0.0), std::make_pair(1.0, 1.0), std::make_pair(0.5, 0.5),
                              std::make_pair(0.3, 0.7), std::make_pair(0.8, 0.2)}) {
            const double u = u1 + f.first * (u2 - u1), v = v1 + f.second * (v2 - v1);
            double hostU = 0.0, hostV = 0.0;
            if (!pointwise(u, v, hostU, hostV) || spline->Value(hostU, hostV).Distance(surface->Value(u, v)) > reach)
                return false;
        }
        map.pointwise = pointwise;
        return true;
    } catch (const Standard_Failure&) {
        return false;
    }
}
