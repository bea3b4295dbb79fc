// VCDTrajectory: an object's path as a list of timed points with its box, the
// in-memory model of the trajectory records (types 65, 66 and 6). Points live
// in nodes of a pool that the codec's user supplies (VCDNodePool); the list
// links them, and every operation that drops a point gives its node back.
//
// Operations on whole trajectories: push and append, extension to a time,
// rescaling of coordinates and times, making times absolute or relative, the
// common time step, the fine-pair forms (66 and 6), and the lossy
// simplification with its inverse, the expansion.
//
// Trajectories come from network metadata: counts, times and coordinates are
// untrusted. Every loop is bounded by the list, scale divisions refuse 0, and
// float results are converted to integers only through saturating helpers.
#pragma once
#include <cstdint>

// Point of a type-65 record.
struct TrajectoryPointA {
  int16_t centreX;
  int16_t centreY;
  int16_t x0;
  int16_t y0;
  int16_t x1;
  int16_t y1;
  uint32_t time;
  uint8_t skipped;  // points removed by simplify just before this one
  uint8_t category;
  uint16_t valueA;
  uint16_t valueB;
  uint32_t status;  // 31 bits on the wire
};

// Point of a type-66 or type-6 record.
struct TrajectoryPointB {
  int16_t centreX;
  int16_t centreY;
  int16_t secondX;
  int16_t secondY;
  int16_t x0;
  int16_t y0;
  int16_t x1;
  int16_t y1;
  int16_t fineP;  // with as many fraction bits as the trajectory's precision
  int16_t fineQ;
  uint32_t time;
  uint8_t skipped;
  uint8_t category;
  bool fine;       // the fine pair is meaningful
  uint32_t value;  // 66: transmitted; 6: box area
};

// One list node: a point of either kind, ending with the link to the next node.
struct VCDPointNode {
  union {
    TrajectoryPointA a;
    TrajectoryPointB b;
  };
  VCDPointNode* next;
};

// Supplied by the user of the codec. The first slot (the destructor) is not
// used by the codec.
class VCDNodePool {
 public:
  virtual ~VCDNodePool() = default;
  // A node for one point, or null when the pool has none. Its contents need
  // not be initialised.
  virtual VCDPointNode* allocateNode() = 0;
  // Takes back a node that allocateNode handed out.
  virtual void releaseNode(VCDPointNode* node) = 0;
};

namespace vcd_trajectory {

// A trajectory's points in time order. The list does not own the pool; the
// pool must outlive it.
class List {
 public:
  explicit List(VCDNodePool* pool = nullptr) : pool(pool) {}
  // Gives the nodes still linked back to the pool, so none is lost when a
  // caller does not clear the list; a count without nodes is dropped quietly.
  ~List();
  // The nodes are the pool's: copying a list would release them twice.
  List(const List&) = delete;
  List& operator=(const List&) = delete;

  // Links a node (from this list's pool) at the tail.
  void push(VCDPointNode* node);
  // Unlinks the head and releases it to the pool. A missing head with a count
  // that is not 0 logs "ERROR List::pop_front" and sets the count to 0; an
  // empty list logs the empty-list message.
  void pop_front();
  // Pops until empty; bounded by the linked nodes.
  void clear();
  // Moves other's nodes here (this list must be empty); other becomes empty.
  void take(List& other);

  VCDNodePool* pool = nullptr;
  VCDPointNode* head = nullptr;
  VCDPointNode* tail = nullptr;
  uint32_t count = 0;
};

}  // namespace vcd_trajectory

// Which record a trajectory's points belong to: type 65 uses TrajectoryPointA,
// types 66 and 6 TrajectoryPointB.
enum class VCDTrajectoryKind { type65, type66, type6 };

class VCDTrajectory {
 public:
  explicit VCDTrajectory(VCDNodePool* pool) : points(pool) {}

  // Header fields back to their initial values (the readers start here); the
  // list is left as it is.
  void resetHeader();

  // Copies the point into a node from the pool and links it at the tail; false
  // when the pool gives none.
  [[nodiscard]] bool push(const TrajectoryPointA& point);
  [[nodiscard]] bool push(const TrajectoryPointB& point);
  // Appends other's points when id, coordinate scale, time scale and time base
  // are equal (else false, nothing changes); the tolerance becomes the larger.
  // False at the first failed push; the points pushed so far stay. Appending a
  // trajectory to itself doubles its points once.
  [[nodiscard]] bool append(const VCDTrajectory& other, VCDTrajectoryKind kind);
  // False unless extendable; otherwise pushes a copy of the last point (a zero
  // point on an empty list) with the given time. False when the push fails.
  [[nodiscard]] bool extendTo(uint32_t time, VCDTrajectoryKind kind);
  // Coordinates (not the second point) and the tolerance rescaled to units of
  // s. False, nothing changed, for s = 0.
  [[nodiscard]] bool setCoordinateScale(uint16_t s, VCDTrajectoryKind kind);
  // Times rescaled to units of s (rounded; past 2^32 - 1 saturated). False,
  // nothing changed, for s = 0.
  [[nodiscard]] bool setTimeScale(uint32_t s, VCDTrajectoryKind kind);
  // Times in ticks with the time base added; the time base becomes 0.
  void makeTimesAbsolute(VCDTrajectoryKind kind);
  // Times relative to the first point's; the time base takes the difference.
  void makeTimesRelative(VCDTrajectoryKind kind);
  // The largest step that puts every time beyond the tolerance within +-tolerance
  // of a multiple of it; 1 with fewer than two points. When nothing constrains
  // the step: 1 000 000 000 for type 65, 1 for 66 and 6. The descent takes up
  // to about 2^16 passes for 32-bit times; as a guard it stops after
  // kFindTimeStepPasses and answers 1, which every time fits.
  [[nodiscard]] uint32_t findTimeStep(uint32_t tolerance, VCDTrajectoryKind kind) const;
  static constexpr int kFindTimeStepPasses = 1 << 18;

  // Fine pairs (types 66 and 6).
  void setPrecision(uint8_t bits);
  void finePairToIncrements();
  void finePairToTotals();
  void fillFinePairs();

  // Drops points that a straight line reproduces within the tolerance; the
  // kept points count the dropped ones in skipped (at most 255 per kept point).
  // Failed pushes are logged and the point is then missing; the operation
  // carries on. Does nothing with two points or fewer.
  //
  // Types 66 and 6: both simplify and expand take the fine pairs as per-point
  // increments. Each fits and interpolates their running sums and gives
  // increments back, so the two are inverses; callers holding totals (as the
  // record readers leave them) convert with finePairToIncrements first.
  void simplify(float tolerance, VCDTrajectoryKind kind);
  // Puts the dropped points back by interpolation. False, after logging, at the
  // first failed push; the new list (as far as it got) replaces the old, whose
  // nodes are released in either case.
  [[nodiscard]] bool expand(VCDTrajectoryKind kind);

  uint8_t decoded = 0;
  uint32_t id = 0xFFFFFFFFu;
  uint16_t coordinateScale = 1;
  uint32_t timeScale = 1;
  uint16_t tolerance65 = 1;
  uint8_t precision = 4;
  uint16_t tolerance66 = 1;
  uint32_t timeBase = 0;
  bool flagBit7 = false;
  bool extendable = false;
  vcd_trajectory::List points;
};
