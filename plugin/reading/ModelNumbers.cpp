/*
 * Looks through every entity of a read STEP or IGES model for a number that is not a model value:
 * NaN, an infinity, or a magnitude beyond kLargestModelValue. A Values collector takes an entity's
 * numbers one by one and keeps only the first bad one. addStepValues and addIgesValues choose, by
 * the entity's kind, which of its numbers to hand over. damagedStepEntity and damagedIgesEntity
 * stop at the first entity holding such a number and describe it. The two damagedModelValue
 * overloads give readAndTransfer that text, and any text stops the read before the transfer.
 */
#include "ModelNumbers.h"
#include "ExchangeHooks.h"

#include <cmath>
#include <sstream>

#include <IGESCAFControl_Reader.hxx>
#include <IGESData_GlobalSection.hxx>
#include <IGESData_IGESModel.hxx>
#include <IGESGeom_BSplineCurve.hxx>
#include <IGESGeom_BSplineSurface.hxx>
#include <IGESGeom_CircularArc.hxx>
#include <IGESGeom_ConicArc.hxx>
#include <IGESGeom_CopiousData.hxx>
#include <IGESGeom_Direction.hxx>
#include <IGESGeom_Line.hxx>
#include <IGESGeom_OffsetCurve.hxx>
#include <IGESGeom_OffsetSurface.hxx>
#include <IGESGeom_Plane.hxx>
#include <IGESGeom_Point.hxx>
#include <IGESGeom_SplineCurve.hxx>
#include <IGESGeom_SplineSurface.hxx>
#include <IGESGeom_SurfaceOfRevolution.hxx>
#include <IGESGeom_TabulatedCylinder.hxx>
#include <IGESGeom_TransformationMatrix.hxx>
#include <IGESSolid_ConicalSurface.hxx>
#include <IGESSolid_CylindricalSurface.hxx>
#include <IGESSolid_SphericalSurface.hxx>
#include <IGESSolid_ToroidalSurface.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPControl_Reader.hxx>
#include <StepBasic_MeasureWithUnit.hxx>
#include <StepData_StepModel.hxx>
#include <StepGeom_BSplineCurveWithKnots.hxx>
#include <StepGeom_BSplineCurveWithKnotsAndRationalBSplineCurve.hxx>
#include <StepGeom_BSplineSurfaceWithKnots.hxx>
#include <StepGeom_BSplineSurfaceWithKnotsAndRationalBSplineSurface.hxx>
#include <StepGeom_BezierCurveAndRationalBSplineCurve.hxx>
#include <StepGeom_BezierSurfaceAndRationalBSplineSurface.hxx>
#include <StepGeom_CartesianPoint.hxx>
#include <StepGeom_CartesianTransformationOperator.hxx>
#include <StepGeom_Circle.hxx>
#include <StepGeom_ConicalSurface.hxx>
#include <StepGeom_CylindricalSurface.hxx>
#include <StepGeom_Direction.hxx>
#include <StepGeom_Ellipse.hxx>
#include <StepGeom_HArray1OfTrimmingSelect.hxx>
#include <StepGeom_Hyperbola.hxx>
#include <StepGeom_OffsetCurve3d.hxx>
#include <StepGeom_OffsetSurface.hxx>
#include <StepGeom_Parabola.hxx>
#include <StepGeom_QuasiUniformCurveAndRationalBSplineCurve.hxx>
#include <StepGeom_QuasiUniformSurfaceAndRationalBSplineSurface.hxx>
#include <StepGeom_RationalBSplineCurve.hxx>
#include <StepGeom_RationalBSplineSurface.hxx>
#include <StepGeom_RectangularTrimmedSurface.hxx>
#include <StepGeom_SphericalSurface.hxx>
#include <StepGeom_ToroidalSurface.hxx>
#include <StepGeom_TrimmedCurve.hxx>
#include <StepGeom_UniformCurveAndRationalBSplineCurve.hxx>
#include <StepGeom_UniformSurfaceAndRationalBSplineSurface.hxx>
#include <StepGeom_Vector.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColStd_HArray2OfReal.hxx>
#include <TCollection_HAsciiString.hxx>

// NaN and both infinities fail isfinite; a finite number fails only beyond kLargestModelValue, the
// bound itself still passing.
bool isModelValue(double value) { return std::isfinite(value) && std::fabs(value) <= kLargestModelValue; }

namespace {

// Collects the values of one entity and keeps the first that is no model value.
class Values {
public:
    // Once a bad value is kept, later values are not looked at, so bad reports the first one in
    // the order the values were added.
    void add(double value)
    {
        if (m_sound && !isModelValue(value)) {
            m_sound = false;
            m_bad = value;
        }
    }
    void add(const gp_XYZ& xyz)
    {
        add(xyz.X());
        add(xyz.Y());
        add(xyz.Z());
    }
    void add(const gp_XY& xy)
    {
        add(xy.X());
        add(xy.Y());
    }
    // A null array adds nothing; otherwise every element is added in index order.
    void add(const Handle(TColStd_HArray1OfReal)& values)
    {
        if (!values.IsNull())
            for (const double value : values->Array1())
                add(value);
    }
    // Rows, then columns, each from its own lower bound to its upper bound inclusive.
    void add(const Handle(TColStd_HArray2OfReal)& values)
    {
        if (!values.IsNull())
            for (int row = values->LowerRow(); row <= values->UpperRow(); ++row)
                for (int column = values->LowerCol(); column <= values->UpperCol(); ++column)
                    add(values->Value(row, column));
    }
    bool sound() const { return m_sound; }
    double bad() const { return m_bad; }

private:
    bool m_sound = true;
    // Meaningful only when m_sound is false; 0.0 otherwise.
    double m_bad = 0.0;
};

// Null when entity is not of Kind or of a kind derived from it, which lets each branch of the
// chains below test the handle as its condition.
template <class Kind>
Handle(Kind) as(const Handle(Standard_Transient)& entity)
{
    return Handle(Kind)::DownCast(entity);
}

void addTrims(Values& values, const Handle(StepGeom_HArray1OfTrimmingSelect)& trims)
{
    if (trims.IsNull())
        return;
    for (const StepGeom_TrimmingSelect& trim : trims->Array1())
        if (trim.CaseMember() != 0) // a parameter value, not a point (points are entities of their own)
            values.add(trim.ParameterValue());
}

// Weights of the complex B-spline instances that carry them in a part of
// their own; false when entity is no Complex.
template <class Complex, class Rational>
bool addWeightsOf(Values& values, const Handle(Standard_Transient)& entity,
                  Handle(Rational) (Complex::*rationalPart)() const)
{
    const Handle(Complex) complex = as<Complex>(entity);
    if (complex.IsNull())
        return false;
    // Calls the given accessor on the complex entity, as with
    // &StepGeom_BezierCurveAndRationalBSplineCurve::RationalBSplineCurve; a missing rational part
    // adds nothing but still counts as a match.
    const Handle(Rational) rational = (complex.get()->*rationalPart)();
    if (!rational.IsNull())
        values.add(rational->WeightsData());
    return true;
}

void addStepValues(Values& values, const Handle(Standard_Transient)& entity)
{
    // The first kind that matches decides; an entity of none of these kinds adds nothing and so
    // passes.
    if (const auto point = as<StepGeom_CartesianPoint>(entity))
        for (int i = 1; i <= point->NbCoordinates(); ++i)
            values.add(point->CoordinatesValue(i));
    else if (const auto direction = as<StepGeom_Direction>(entity))
        values.add(direction->DirectionRatios());
    else if (const auto vector = as<StepGeom_Vector>(entity))
        values.add(vector->Magnitude());
    else if (const auto circle = as<StepGeom_Circle>(entity))
        values.add(circle->Radius());
    else if (const auto ellipse = as<StepGeom_Ellipse>(entity)) {
        values.add(ellipse->SemiAxis1());
        values.add(ellipse->SemiAxis2());
    } else if (const auto hyperbola = as<StepGeom_Hyperbola>(entity)) {
        values.add(hyperbola->SemiAxis());
        values.add(hyperbola->SemiImagAxis());
    } else if (const auto parabola = as<StepGeom_Parabola>(entity))
        values.add(parabola->FocalDist());
    else if (const auto cylinder = as<StepGeom_CylindricalSurface>(entity))
        values.add(cylinder->Radius());
    else if (const auto cone = as<StepGeom_ConicalSurface>(entity)) {
        values.add(cone->Radius());
        values.add(cone->SemiAngle());
    } else if (const auto sphere = as<StepGeom_SphericalSurface>(entity))
        values.add(sphere->Radius());
    else if (const auto torus = as<StepGeom_ToroidalSurface>(entity)) {
        values.add(torus->MajorRadius());
        values.add(torus->MinorRadius());
    } else if (const auto curve = as<StepGeom_BSplineCurveWithKnots>(entity))
        values.add(curve->Knots());
    else if (const auto rational = as<StepGeom_RationalBSplineCurve>(entity))
        values.add(rational->WeightsData());
    else if (const auto complex = as<StepGeom_BSplineCurveWithKnotsAndRationalBSplineCurve>(entity)) {
        // The knots part of a complex curve may be null, so it is read only when present; its
        // weights follow.
        if (!complex->BSplineCurveWithKnots().IsNull())
            values.add(complex->BSplineCurveWithKnots()->Knots());
        addWeightsOf(values, entity, &StepGeom_BSplineCurveWithKnotsAndRationalBSplineCurve::RationalBSplineCurve);
    } else if (const auto surface = as<StepGeom_BSplineSurfaceWithKnots>(entity)) {
        values.add(surface->UKnots());
        values.add(surface->VKnots());
    } else if (const auto rationalSurface = as<StepGeom_RationalBSplineSurface>(entity))
        values.add(rationalSurface->WeightsData());
    else if (const auto complexSurface = as<StepGeom_BSplineSurfaceWithKnotsAndRationalBSplineSurface>(entity)) {
        if (const auto knots = complexSurface->BSplineSurfaceWithKnots()) {
            values.add(knots->UKnots());
            values.add(knots->VKnots());
        }
        // Weights of this complex surface. For the complex kinds tried next, only weights are
        // added: each addWeightsOf test both matches and adds, and a match ends the function.
        addWeightsOf(values, entity,
                     &StepGeom_BSplineSurfaceWithKnotsAndRationalBSplineSurface::RationalBSplineSurface);
    } else if (addWeightsOf(values, entity, &StepGeom_UniformCurveAndRationalBSplineCurve::RationalBSplineCurve) ||
               addWeightsOf(values, entity,
                            &StepGeom_QuasiUniformCurveAndRationalBSplineCurve::RationalBSplineCurve) ||
               addWeightsOf(values, entity, &StepGeom_BezierCurveAndRationalBSplineCurve::RationalBSplineCurve) ||
               addWeightsOf(values, entity,
                            &StepGeom_UniformSurfaceAndRationalBSplineSurface::RationalBSplineSurface) ||
               addWeightsOf(values, entity,
                            &StepGeom_QuasiUniformSurfaceAndRationalBSplineSurface::RationalBSplineSurface) ||
               addWeightsOf(values, entity,
                            &StepGeom_BezierSurfaceAndRationalBSplineSurface::RationalBSplineSurface))
        return;
    else if (const auto offsetCurve = as<StepGeom_OffsetCurve3d>(entity))
        values.add(offsetCurve->Distance());
    else if (const auto offsetSurface = as<StepGeom_OffsetSurface>(entity))
        values.add(offsetSurface->Distance());
    else if (const auto trimmedSurface = as<StepGeom_RectangularTrimmedSurface>(entity)) {
        values.add(trimmedSurface->U1());
        values.add(trimmedSurface->U2());
        values.add(trimmedSurface->V1());
        values.add(trimmedSurface->V2());
    } else if (const auto trimmedCurve = as<StepGeom_TrimmedCurve>(entity)) {
        // Each trim may hold a point, a parameter or both; addTrims keeps only the parameters.
        addTrims(values, trimmedCurve->Trim1());
        addTrims(values, trimmedCurve->Trim2());
    } else if (const auto operation = as<StepGeom_CartesianTransformationOperator>(entity)) {
        // The scale is optional; when it is absent, nothing is added.
        if (operation->HasScale())
            values.add(operation->Scale());
    } else if (const auto measure = as<StepBasic_MeasureWithUnit>(entity))
        if (!measure->ValueComponentMember().IsNull())
            values.add(measure->ValueComponent());
}

void addIgesValues(Values& values, const Handle(Standard_Transient)& entity)
{
    // As in addStepValues, only the first matching kind is read, and other kinds add nothing.
    if (const auto point = as<IGESGeom_Point>(entity))
        values.add(point->Value().XYZ());
    else if (const auto line = as<IGESGeom_Line>(entity)) {
        values.add(line->StartPoint().XYZ());
        values.add(line->EndPoint().XYZ());
    } else if (const auto arc = as<IGESGeom_CircularArc>(entity)) {
        // A circular arc lies in a plane parallel to XY, so its points are two-dimensional, with
        // ZPlane as their common height.
        values.add(arc->ZPlane());
        values.add(arc->Center().XY());
        values.add(arc->StartPoint().XY());
        values.add(arc->EndPoint().XY());
    } else if (const auto conic = as<IGESGeom_ConicArc>(entity)) {
        // Coefficients of the conic's implicit equation, read through out-parameters.
        double a, b, c, d, e, f;
        conic->Equation(a, b, c, d, e, f);
        for (const double coefficient : {a, b, c, d, e, f})
            values.add(coefficient);
        values.add(conic->ZPlane());
        values.add(conic->StartPoint().XY());
        values.add(conic->EndPoint().XY());
    } else if (const auto copious = as<IGESGeom_CopiousData>(entity)) {
        // Type 1: x y on a common z; 2: x y z; 3: x y z and a vector.
        const int perPoint = copious->DataType() == 1 ? 2 : copious->DataType() == 2 ? 3 : 6;
        // Example: four points of type 2 add ZPlane and then 12 numbers; for any type other than 1
        // or 2, six numbers per point are read, 24 for four points.
        values.add(copious->ZPlane());
        for (int i = 1; i <= copious->NbPoints(); ++i)
            for (int j = 1; j <= perPoint; ++j)
                values.add(copious->Data(i, j));
    } else if (const auto curve = as<IGESGeom_BSplineCurve>(entity)) {
        const int degree = curve->Degree();
        // Knots run from -degree to UpperIndex + 1: degree 3 with UpperIndex 4, which is five
        // poles, gives knots -3 to 5, nine in all.
        for (int i = -degree; i <= curve->UpperIndex() + 1; ++i)
            values.add(curve->Knot(i));
        // Each pole's weight comes before its three coordinates, for poles 0 to UpperIndex.
        for (int i = 0; i <= curve->UpperIndex(); ++i) {
            values.add(curve->Weight(i));
            values.add(curve->Pole(i).XYZ());
        }
        values.add(curve->UMin());
        values.add(curve->UMax());
    } else if (const auto surface = as<IGESGeom_BSplineSurface>(entity)) {
        // Same indexing per direction as the curve: knots from minus the degree to the upper index
        // plus one, then every pole with its weight.
        for (int i = -surface->DegreeU(); i <= surface->UpperIndexU() + 1; ++i)
            values.add(surface->KnotU(i));
        for (int i = -surface->DegreeV(); i <= surface->UpperIndexV() + 1; ++i)
            values.add(surface->KnotV(i));
        for (int i = 0; i <= surface->UpperIndexU(); ++i)
            for (int j = 0; j <= surface->UpperIndexV(); ++j) {
                values.add(surface->Weight(i, j));
                values.add(surface->Pole(i, j).XYZ());
            }
        values.add(surface->UMin());
        values.add(surface->UMax());
        values.add(surface->VMin());
        values.add(surface->VMax());
    } else if (const auto matrix = as<IGESGeom_TransformationMatrix>(entity)) {
        // Every entry of the 3 by 4 matrix.
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 4; ++j)
                values.add(matrix->Data(i, j));
    } else if (const auto direction = as<IGESGeom_Direction>(entity))
        values.add(direction->Value().XYZ());
    else if (const auto plane = as<IGESGeom_Plane>(entity)) {
        double a, b, c, d;
        plane->Equation(a, b, c, d);
        for (const double coefficient : {a, b, c, d})
            values.add(coefficient);
    } else if (const auto offsetCurve = as<IGESGeom_OffsetCurve>(entity)) {
        values.add(offsetCurve->FirstOffsetDistance());
        values.add(offsetCurve->SecondOffsetDistance());
        values.add(offsetCurve->ArcLength1());
        values.add(offsetCurve->ArcLength2());
        values.add(offsetCurve->NormalVector().XYZ());
        values.add(offsetCurve->StartParameter());
        values.add(offsetCurve->EndParameter());
    } else if (const auto offsetSurface = as<IGESGeom_OffsetSurface>(entity)) {
        values.add(offsetSurface->Distance());
        values.add(offsetSurface->OffsetIndicator().XYZ());
    } else if (const auto revolution = as<IGESGeom_SurfaceOfRevolution>(entity)) {
        values.add(revolution->StartAngle());
        values.add(revolution->EndAngle());
    } else if (const auto tabulated = as<IGESGeom_TabulatedCylinder>(entity))
        values.add(tabulated->EndPoint().XYZ());
    else if (const auto spline = as<IGESGeom_SplineCurve>(entity)) {
        // NbSegments + 1 break points bound the segments; each segment then adds four coefficients
        // for each of X, Y and Z, 12 in all, so two segments give 3 break points and 24
        // coefficients.
        for (int i = 1; i <= spline->NbSegments() + 1; ++i)
            values.add(spline->BreakPoint(i));
        for (int i = 1; i <= spline->NbSegments(); ++i) {
            double a, b, c, d;
            spline->XCoordPolynomial(i, a, b, c, d);
            for (const double coefficient : {a, b, c, d})
                values.add(coefficient);
            spline->YCoordPolynomial(i, a, b, c, d);
            for (const double coefficient : {a, b, c, d})
                values.add(coefficient);
            spline->ZCoordPolynomial(i, a, b, c, d);
            for (const double coefficient : {a, b, c, d})
                values.add(coefficient);
        }
    } else if (const auto splineSurface = as<IGESGeom_SplineSurface>(entity)) {
        for (int i = 1; i <= splineSurface->NbUSegments() + 1; ++i)
            values.add(splineSurface->UBreakPoint(i));
        for (int i = 1; i <= splineSurface->NbVSegments() + 1; ++i)
            values.add(splineSurface->VBreakPoint(i));
        // Each patch gives three coefficient arrays, handed to the array overload of add, which
        // skips a null one.
        for (int i = 1; i <= splineSurface->NbUSegments(); ++i)
            for (int j = 1; j <= splineSurface->NbVSegments(); ++j) {
                values.add(splineSurface->XPolynomial(i, j));
                values.add(splineSurface->YPolynomial(i, j));
                values.add(splineSurface->ZPolynomial(i, j));
            }
    } else if (const auto cylinder = as<IGESSolid_CylindricalSurface>(entity))
        values.add(cylinder->Radius());
    else if (const auto cone = as<IGESSolid_ConicalSurface>(entity)) {
        // The semi-angle is held to the same bound as the lengths.
        values.add(cone->Radius());
        values.add(cone->SemiAngle());
    } else if (const auto sphere = as<IGESSolid_SphericalSurface>(entity))
        values.add(sphere->Radius());
    else if (const auto torus = as<IGESSolid_ToroidalSurface>(entity)) {
        values.add(torus->MajorRadius());
        values.add(torus->MinorRadius());
    }
}

// Example: "#12 (StepGeom_Circle) holds inf"; the type name is the kernel's runtime name of the
// entity.
std::string described(const std::string& where, const Handle(Standard_Transient)& entity, double value)
{
    std::ostringstream text;
    text << where << " (" << entity->DynamicType()->Name() << ") holds " << value;
    return text.str();
}

} // namespace

// A null model has nothing to report.
std::string damagedStepEntity(const Handle(StepData_StepModel)& model)
{
    if (model.IsNull())
        return {};
    // Entities are taken in model order, 1 to NbEntities; a fresh collector for each keeps a
    // report to one entity.
    for (int i = 1; i <= model->NbEntities(); ++i) {
        const Handle(Standard_Transient) entity = model->Value(i);
        Values values;
        addStepValues(values, entity);
        // IdentLabel is the number the entity bears in the STEP file, so the report names it as
        // written, for example #12.
        if (!values.sound())
            return described("#" + std::to_string(model->IdentLabel(entity)), entity, values.bad());
    }
    return {};
}

std::string damagedIgesEntity(const Handle(IGESData_IGESModel)& model)
{
    if (model.IsNull())
        return {};
    // Checked before any entity: a bad global number is reported as the global section's, not as
    // an entity's.
    const IGESData_GlobalSection& global = model->GlobalSection();
    Values scales;
    scales.add(global.Scale());
    scales.add(global.Resolution());
    scales.add(global.MaxLineWeight());
    // MaxCoord is optional in the global section; it is added only when the file gives it.
    if (global.HasMaxCoord())
        scales.add(global.MaxCoord());
    // The message names no entity, only the number, as "the global section holds inf".
    if (!scales.sound()) {
        std::ostringstream text;
        text << "the global section holds " << scales.bad();
        return text.str();
    }
    for (int i = 1; i <= model->NbEntities(); ++i) {
        const Handle(Standard_Transient) entity = model->Value(i);
        Values values;
        addIgesValues(values, entity);
        // Entity i's first directory line is numbered 2i - 1, as the D pairs are numbered 2k-1 and
        // 2k, so the report gives the D sequence number: the third entity is entity 5.
        if (!values.sound())
            return described("entity " + std::to_string(2 * i - 1), entity, values.bad());
    }
    return {};
}

// Goes to the STEP model held by the CAF reader's inner STEP reader.
std::string damagedModelValue(STEPCAFControl_Reader& exchange)
{
    return damagedStepEntity(exchange.ChangeReader().StepModel());
}

// The same for the IGES model of the CAF reader.
std::string damagedModelValue(IGESCAFControl_Reader& exchange) { return damagedIgesEntity(exchange.IGESModel()); }
