#include "geometry/CurveSize.h"

#include <zrbase/GeExInterface.h>
#include <zrbase/ZrGeNurbCurve3d.h>

#include <algorithm>
#include <cmath>

namespace {

// The measure's box is the curve's extent, found from samples that start at
// the curve's start and end at (within rounding) its end, grown by the
// kernel's confusion distance on every side.
constexpr double kBoxMargin = 1e-7;
// Slack against rounding in the bounds themselves.
constexpr double kSlack = 0.01;

double grownDiagonal(double dx, double dy, double dz)
{
    const double m = 2.0 * kBoxMargin;
    return std::sqrt((dx + m) * (dx + m) + (dy + m) * (dy + m) + (dz + m) * (dz + m));
}

} // namespace

CurveSize::CurveSize(const ZrGeCurve3d& curve) : m_curve(curve)
{
    const auto* spline =
        curve.type() == ZrGe::kNurbCurve3d ? static_cast<const ZrGeNurbCurve3d*>(&curve) : nullptr;
    if (!spline || !spline->isValid() || spline->numControlPoints() == 0) {
        // Other curves are measured in closed form, cheaply.
        m_lower = m_upper = exact();
        return;
    }
    // The box holds both ends; the curve lies in the hull of its control
    // points (its weights are positive), so the box lies in theirs.
    const ZrGePoint3d start = spline->startPoint(), end = spline->endPoint();
    m_lower = (1.0 - kSlack) *
              grownDiagonal(std::fabs(start.x - end.x), std::fabs(start.y - end.y), std::fabs(start.z - end.z));
    ZrGePoint3d low = spline->controlPointAt(0), high = low;
    for (int i = 1; i < spline->numControlPoints(); ++i) {
        const ZrGePoint3d p = spline->controlPointAt(i);
        low = ZrGePoint3d(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = ZrGePoint3d(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    m_upper = (1.0 + kSlack) * grownDiagonal(high.x - low.x, high.y - low.y, high.z - low.z);
}

double CurveSize::exact() const { return GeExInterface::get().curveSize(m_curve); }

bool CurveSize::covers(double distance, double factor) const
{
    if (distance <= m_lower * factor)
        return true;
    if (distance > m_upper * factor)
        return false;
    return distance <= exact() * factor;
}

double fitDistance(double size) { return size < 0.01 ? 1e-5 : size * 0.001; }
