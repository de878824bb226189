// glslang parses the source as the driver would (its #version, 3.30 core when
// it has none) and folds every constant, so an array's size or a loop's bound
// is a number here however it was written. One walk of the tree collects, per
// function, its nodes (a loop the driver may unroll counted once per
// iteration), the elements of the arrays it declares and its calls; the
// totals inline every call from the functions nobody calls (main).
#include "measure/glsl_tree.h"

#include <glslang/Include/intermediate.h>
#include <glslang/MachineIndependent/localintermediate.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

// glslang's headers map snprintf to sprintf_s on Windows; ours is the standard one.
#ifdef snprintf
#undef snprintf
#endif

namespace qv {
namespace {

using namespace glslang;

// A loop of a constant trip count up to this many iterations is one the
// driver may unroll (Mesa's default limit); a longer one stays a loop.
constexpr double kMaxUnrolledTrips = 32;

// glslang's tables of built-in functions, made once for the process.
class GlslangProcess {
public:
    GlslangProcess() { InitializeProcess(); }
    ~GlslangProcess() { FinalizeProcess(); }
};

void ensureGlslang()
{
    static GlslangProcess process;
}

// The elements of the arrays a value of type `t` holds: an array of arrays
// multiplies its sizes, a struct adds up its members', an array of structs
// multiplies the struct's by its size.
double elementsOf(const TType &t)
{
    double inner = 0;
    if (t.isStruct() && t.getStruct())
        for (const TTypeLoc &member : *t.getStruct())
            inner += elementsOf(*member.type);
    if (!t.isArray())
        return inner;
    double size = t.isSizedArray() ? std::max(1.0, static_cast<double>(t.getCumulativeArraySize())) : 1.0;
    return size * std::max(1.0, inner);
}

struct Call {
    std::string callee;
    double copies;  // the call's own repetitions by unrolled loops
};

struct Heaviest {
    double weight = 0;
    int line = 0;

    void note(double w, int at)
    {
        if (w > weight) {
            weight = w;
            line = at;
        }
    }
};

struct Function {
    double nodes = 0, elements = 0;
    std::vector<Call> calls;
    bool called = false;
    Heaviest array, loop;
};

// A loop's trip count when the driver can know it: "i = a" just before, a
// test of i against a constant, a step of ++, --, += c or -= c; else 0.
class TripCount {
public:
    void noteAssignment(TIntermBinary *node)
    {
        TIntermSymbol *target = node->getLeft()->getAsSymbolNode();
        const TIntermConstantUnion *value = node->getRight()->getAsConstantUnion();
        if (node->getOp() == EOpAssign && target && value && target->getType().isScalar())
            starts_[target->getId()] = number(value);
    }

    double of(const TIntermLoop *loop) const
    {
        const TIntermBinary *test = loop->getTest() ? loop->getTest()->getAsBinaryNode() : nullptr;
        const TIntermSymbol *i = test ? test->getLeft()->getAsSymbolNode() : nullptr;
        const TIntermConstantUnion *end = test ? test->getRight()->getAsConstantUnion() : nullptr;
        if (!i || !end || !starts_.count(i->getId()) || !loop->getTerminal())
            return 0;
        double step = stepOf(loop->getTerminal(), i->getId());
        double start = starts_.at(i->getId()), last = number(end);
        if (step == 0)
            return 0;
        return trips(test->getOp(), start, last, step);
    }

private:
    std::map<long long, double> starts_;

    static double number(const TIntermConstantUnion *c)
    {
        const TConstUnion &v = c->getConstArray()[0];
        switch (v.getType()) {
        case EbtInt: return v.getIConst();
        case EbtUint: return v.getUConst();
        case EbtFloat:
        case EbtDouble: return v.getDConst();
        default: return 0;
        }
    }

    static double stepOf(TIntermTyped *terminal, long long id)
    {
        if (TIntermUnary *u = terminal->getAsUnaryNode()) {
            TIntermSymbol *s = u->getOperand()->getAsSymbolNode();
            bool up = u->getOp() == EOpPostIncrement || u->getOp() == EOpPreIncrement;
            bool down = u->getOp() == EOpPostDecrement || u->getOp() == EOpPreDecrement;
            return s && s->getId() == id ? (up ? 1 : down ? -1 : 0) : 0;
        }
        TIntermBinary *b = terminal->getAsBinaryNode();
        TIntermSymbol *s = b ? b->getLeft()->getAsSymbolNode() : nullptr;
        const TIntermConstantUnion *c = b ? b->getRight()->getAsConstantUnion() : nullptr;
        if (!s || !c || s->getId() != id)
            return 0;
        return b->getOp() == EOpAddAssign ? number(c) : b->getOp() == EOpSubAssign ? -number(c) : 0;
    }

    static double trips(TOperator op, double start, double last, double step)
    {
        double span = last - start;
        if (op == EOpLessThanEqual || op == EOpGreaterThanEqual)
            span += step > 0 ? 1e-9 : -1e-9;
        bool towards = (op == EOpLessThan || op == EOpLessThanEqual) ? step > 0
                     : (op == EOpGreaterThan || op == EOpGreaterThanEqual) ? step < 0
                                                                            : false;
        if (!towards || span / step <= 0)
            return 0;
        return std::ceil(span / step - 1e-12);
    }
};

// The walk: nodes, arrays and calls of each function.
class Walk : public TIntermTraverser {
public:
    Walk(int userString, const std::set<std::string> &ownGlobals)
        : TIntermTraverser(true, false, true), userString_(userString), ownGlobals_(ownGlobals)
    {
    }

    std::map<std::string, Function> functions;  // by glslang's name, which tells overloads apart

    bool visitAggregate(TVisit visit, TIntermAggregate *node) override
    {
        if (node->getOp() == EOpFunction)
            enterFunction(visit, node);
        else if (node->getOp() == EOpLinkerObjects)
            inLinkerObjects_ = visit == EvPreVisit;
        if (visit == EvPreVisit && node->getOp() == EOpFunctionCall && node->isUserDefined() && current_)
            current_->calls.push_back({std::string(node->getName().c_str()), copies()});
        return count(visit);
    }

    bool visitLoop(TVisit visit, TIntermLoop *node) override
    {
        if (visit == EvPreVisit) {
            double trips = trips_.of(node);
            loops_.push_back({trips > 0 && trips <= kMaxUnrolledTrips ? trips : 1, nodes()});
        } else {
            Open loop = loops_.back();
            loops_.pop_back();
            if (current_ && user(node))
                current_->loop.note(nodes() - loop.nodesBefore, node->getLoc().line);
        }
        return count(visit);
    }

    bool visitBinary(TVisit visit, TIntermBinary *node) override
    {
        if (visit == EvPreVisit)
            trips_.noteAssignment(node);
        return count(visit);
    }

    bool visitUnary(TVisit visit, TIntermUnary *) override { return count(visit); }
    bool visitSelection(TVisit visit, TIntermSelection *) override { return count(visit); }
    bool visitBranch(TVisit visit, TIntermBranch *) override { return count(visit); }
    bool visitSwitch(TVisit visit, TIntermSwitch *) override { return count(visit); }
    void visitConstantUnion(TIntermConstantUnion *) override { count(EvPreVisit); }

    void visitSymbol(TIntermSymbol *node) override
    {
        count(EvPreVisit);
        if (node->getQualifier().builtIn != EbvNone)
            return;
        if (inLinkerObjects_)
            noteGlobal(node);
        else if (current_ && functionIsUser_ && isLocal(node) && seen_.insert(node->getId()).second)
            noteArray(*current_, node, node->getLoc().line);
        if (user(node))
            firstUse_.emplace(node->getId(), node->getLoc().line);
    }

    const Function &global() const { return global_; }
    const std::set<std::string> &globalNames() const { return globalNames_; }

private:
    struct Open {
        double trips;
        double nodesBefore;
    };
    int userString_;
    const std::set<std::string> &ownGlobals_;
    std::map<long long, int> firstUse_;  // by symbol, the line the user's code first uses it on
    std::set<std::string> globalNames_;
    Function *current_ = nullptr;
    bool functionIsUser_ = false;
    Function global_;
    bool inLinkerObjects_ = false;
    std::vector<Open> loops_;
    std::set<long long> seen_;
    TripCount trips_;

    bool user(const TIntermNode *node) const { return node->getLoc().string == userString_; }

    double copies() const
    {
        double c = 1;
        for (const Open &loop : loops_)
            c *= loop.trips;
        return c;
    }

    double nodes() const { return (current_ ? current_ : &global_)->nodes; }

    bool count(TVisit visit)
    {
        if (visit == EvPreVisit)
            (current_ ? current_ : &global_)->nodes += copies();
        return true;
    }

    void enterFunction(TVisit visit, TIntermAggregate *node)
    {
        current_ = visit == EvPreVisit ? &functions[std::string(node->getName().c_str())] : nullptr;
        functionIsUser_ = user(node);
    }

    static bool isLocal(const TIntermSymbol *node)
    {
        switch (node->getQualifier().storage) {
        case EvqTemporary:
        case EvqConst:
        case EvqIn:
        case EvqOut:
        case EvqInOut:
        case EvqConstReadOnly: return true;
        default: return false;
        }
    }

    void noteArray(Function &f, const TIntermSymbol *node, int line)
    {
        double elements = elementsOf(node->getType());
        f.elements += elements;
        f.array.note(elements, line);
    }

    // Every global is listed once at the end of the tree, with no place: the
    // user's are those the engine's own text does not declare, and their line
    // is where the user's code first uses them.
    void noteGlobal(const TIntermSymbol *node)
    {
        globalNames_.insert(node->getName().c_str());
        if (ownGlobals_.count(node->getName().c_str()))
            return;
        auto used = firstUse_.find(node->getId());
        noteArray(global_, node, used == firstUse_.end() ? 0 : used->second);
    }
};

// The nodes and elements of `name` with every call inlined, added into `into`.
struct Totals {
    double nodes = 0, elements = 0;
};

class Inliner {
public:
    explicit Inliner(std::map<std::string, Function> &functions) : functions_(functions) {}

    Totals of(const std::string &name)
    {
        auto found = functions_.find(name);
        if (found == functions_.end() || onStack_.count(name))
            return {};  /* a prototype only, or recursion: the compiler's to refuse */
        if (auto done = memo_.find(name); done != memo_.end())
            return done->second;
        onStack_.insert(name);
        Totals t{found->second.nodes, found->second.elements};
        for (const Call &c : found->second.calls) {
            Totals callee = of(c.callee);
            t.nodes += c.copies * callee.nodes;
            t.elements += c.copies * callee.elements;
        }
        onStack_.erase(name);
        return memo_[name] = t;
    }

private:
    std::map<std::string, Function> &functions_;
    std::map<std::string, Totals> memo_;
    std::set<std::string> onStack_;
};

// The whole source's totals: the globals, and every function nobody calls
// (main, and unused ones, which count as if compiled) with its calls inlined.
Totals totalsOf(Walk &walk)
{
    for (const auto &[name, f] : walk.functions)
        for (const Call &c : f.calls)
            if (auto callee = walk.functions.find(c.callee); callee != walk.functions.end() && callee->first != name)
                callee->second.called = true;
    Inliner inliner(walk.functions);
    Totals t{walk.global().nodes, walk.global().elements};
    for (const auto &[name, f] : walk.functions)
        if (!f.called) {
            Totals root = inliner.of(name);
            t.nodes += root.nodes;
            t.elements += root.elements;
        }
    return t;
}

// The line of the heaviest array or loop of the user's code.
int heaviestLine(const Walk &walk, Heaviest Function::*which)
{
    Heaviest h = walk.global().*which;
    for (const auto &entry : walk.functions)
        h.note((entry.second.*which).weight, (entry.second.*which).line);
    return h.line;
}

GlslMeasure judge(Walk &walk)
{
    Totals t = totalsOf(walk);
    char text[240];
    if (t.elements > static_cast<double>(kMaxArrayElements)) {
        std::snprintf(text, sizeof text, "the shader's arrays hold %.0f elements in all, more than the %llu allowed",
                      std::min(t.elements, 1e30), static_cast<unsigned long long>(kMaxArrayElements));
        return glslRefusal(GlslBound::ArrayElements, heaviestLine(walk, &Function::array), std::string(text));
    }
    if (t.nodes > static_cast<double>(kMaxLoopWork)) {
        std::snprintf(text, sizeof text,
                      "the shader's code comes to %.0f operations once its calls are inlined and its loops of up to "
                      "%.0f iterations unrolled, more than the %llu allowed",
                      std::min(t.nodes, 1e30), kMaxUnrolledTrips, static_cast<unsigned long long>(kMaxLoopWork));
        return glslRefusal(GlslBound::LoopWork, heaviestLine(walk, &Function::loop), std::string(text));
    }
    return {};
}

// Walks the tree glslang makes of `strings`, the last of them the user's.
template <typename Judge>
GlslMeasure walkParsed(const char *const *strings, const int *lengths, int count,
                       const std::set<std::string> &ownGlobals, Judge judgeWalk)
{
    TShader shader(EShLangFragment);
    shader.setStringsWithLengths(strings, lengths, count);
    shader.parse(GetDefaultResources(), 330, ECoreProfile, false, false, EShMsgDefault);
    TIntermediate *tree = shader.getIntermediate();
    if (!tree || !tree->getTreeRoot())
        return {};
    Walk walk(count - 1, ownGlobals);
    tree->getTreeRoot()->traverse(&walk);
    return judgeWalk(walk);
}

// The globals the engine's own text declares.
std::set<std::string> globalsOf(const char *own, int length)
{
    std::set<std::string> names;
    if (length > 0)
        walkParsed(&own, &length, 1, names, [&](Walk &walk) {
            names = walk.globalNames();
            return GlslMeasure();
        });
    return names;
}

} // namespace

GlslMeasure measureGlslTree(std::string_view source, std::size_t ownLength)
{
    ensureGlslang();
    ownLength = std::min(ownLength, source.size());
    const char *strings[] = {source.data(), source.data() + ownLength};
    const int lengths[] = {static_cast<int>(ownLength), static_cast<int>(source.size() - ownLength)};
    int first = ownLength > 0 ? 0 : 1;  /* an empty first string would stand before #version */
    std::set<std::string> ownGlobals = globalsOf(strings[0], lengths[0]);
    return walkParsed(strings + first, lengths + first, 2 - first, ownGlobals, judge);
}

} // namespace qv
