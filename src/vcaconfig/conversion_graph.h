// C_VCAConversionGraph: one node per known configuration version, each with
// the checker of that version, and one edge per single-step converter. It
// finds a path from a configuration's version to a target version and
// converts along it in place, running the checker of every version it passes
// through. Between two resolution-independent versions of one family it takes
// a shortcut through a manager that only rewrites the version id.
//
// Search state (reachable flags, next edges, the shortcut manager's pair)
// lives between a search and the conversion that follows it, so one graph
// serves one caller at a time. Checkers, converters and the shortcut manager
// are borrowed: they must outlive the graph. Fixed arrays; nothing is
// allocated after construction.
#pragma once
#include <cstdint>

#include "vcaconfig/version_manager.h"

class C_VCAConversionGraph : public C_VCAConfigVersionManager {
 public:
  static constexpr uint32_t kMaxNodes = 80;
  // VCAConversionGraph_MaxNumberOfEdges
  static constexpr uint32_t kMaxEdges = 80;

  // No nodes, no edges, no shortcut manager.
  C_VCAConversionGraph() = default;
  ~C_VCAConversionGraph() override = default;
  // Nodes and edges refer to each other by index; a copy would share the
  // borrowed objects with no owner in charge, so there is none.
  C_VCAConversionGraph(const C_VCAConversionGraph&) = delete;
  C_VCAConversionGraph& operator=(const C_VCAConversionGraph&) = delete;

  // A known version gets the given checker in place of its old one (true).
  // A new version is appended, unreachable and without edges; false (logged)
  // when all kMaxNodes nodes are in use.
  [[nodiscard]] bool addConversionNode(VCAVersionId version, C_VCAConfigVersionManager* checker);
  // Adds an edge from `from` to `to` run by `converter`, first asking the
  // converter whether it accepts that pair. A version without a node gets one
  // without a checker (from before to). False (logged) for no converter, a
  // refused pair, all kMaxEdges edges in use or a node that cannot be
  // appended; a node appended for the other version then stays.
  [[nodiscard]] bool addConverter(VCAVersionId from, VCAVersionId to, C_VCAConfigVersionManager* converter);
  // The shortcut for pairs of resolution-independent versions of one family;
  // null switches it off.
  void setResolutionIndependentManager(C_VCAConfigVersionManager* manager) { shortcut_ = manager; }
  // Forgets the last search: no node reachable, no next edges, the shortcut
  // manager's pair reset.
  void clearSearch();

  // Passes the capability word to every node's checker in node order; false
  // (logged) at the first node without a checker, earlier nodes keeping it.
  bool setDeviceCapabilities(uint32_t capabilities) override;
  // The check of the configuration's own version; false (logged) when that
  // version has no node or its node no checker.
  bool checkConfig(C_VCAConfigChameleon* config) override;
  // Searches a path and keeps it for convertConfig; a pair of
  // resolution-independent versions of one family goes to the shortcut
  // manager (the graph's own marks stay). False, with the search state
  // unchanged, when either version has no node.
  bool findConversionPath(VCAVersionId from, VCAVersionId to) override;
  // Marks everything that converts to `target`; false, with the previous
  // marks left as they were, when `target` has no node.
  bool setTargetVersion(VCAVersionId target) override;
  // Converts along the last search's path in place, checking after every
  // step. A failure leaves the configuration as far as it got.
  bool convertConfig(C_VCAConfigChameleon* config) override;
  // The versions marked by the last search, in node order.
  uint32_t countReachable() override;
  uint32_t listReachable(uint32_t* out, uint32_t capacity) override;

  // For callers and tests that list the graph.
  [[nodiscard]] uint32_t nodeCount() const { return table_.nodeCount; }
  [[nodiscard]] uint32_t edgeCount() const { return table_.edgeCount; }
  // The version of node `index` (node order); 0 past the last node.
  [[nodiscard]] VCAVersionId nodeVersion(uint32_t index) const {
    return index < table_.nodeCount ? table_.nodes[index].version : 0;
  }
  // After a search: the version the walk goes to next from `version`; 0 when
  // the walk ends there or the version has no node.
  [[nodiscard]] VCAVersionId nextVersion(VCAVersionId version) const;

 private:
  static constexpr uint8_t kNone = 0xFF;
  static_assert(kMaxNodes < kNone && kMaxEdges < kNone, "indexes must leave room for kNone");

  struct Node {
    C_VCAConfigVersionManager* checker = nullptr;
    VCAVersionId version = 0;
    uint8_t firstIncoming = kNone;  // newest edge that ends here
    uint8_t nextEdge = kNone;       // after a search: the edge toward the target
    bool reachable = false;
  };
  struct Edge {
    C_VCAConfigVersionManager* converter = nullptr;
    uint8_t nextIncoming = kNone;  // next edge of the to-node's list
    uint8_t from = kNone;
    uint8_t to = kNone;
  };

  // Nodes, edges and the search state, with the steps that only walk them.
  // A plain struct rather than members of the (polymorphic) graph, so that
  // its loops touch no object with a vtable; every plug-in object builds a
  // graph.
  struct Table {
    // Node numbers by version, open addressing with linear probing; kNone
    // marks an empty slot. Nodes are never removed, and with at most
    // kMaxNodes of them the index stays less than a third full.
    static constexpr uint32_t kIndexSlots = 256;
    static_assert(kIndexSlots >= 3 * kMaxNodes, "the node index must stay sparse");

    Table();
    // The node of `version`; kNone when it has none.
    [[nodiscard]] uint8_t find(VCAVersionId version) const { return index[slot(version)]; }
    // The index slot holding the node of `version`, or the empty one where it
    // would go.
    [[nodiscard]] uint32_t slot(VCAVersionId version) const;
    // Appends a node for a version that has none; kNone when the table is
    // full.
    [[nodiscard]] uint8_t append(VCAVersionId version, C_VCAConfigVersionManager* checker);
    // No node reachable, no next edges, no target.
    void clearMarks();
    void mark(uint8_t node);

    Node nodes[kMaxNodes];
    Edge edges[kMaxEdges];
    uint8_t index[kIndexSlots];
    uint32_t nodeCount = 0;
    uint32_t edgeCount = 0;  // m_usedEdges
    // Target of the last marking; the walk ends there.
    uint8_t target = kNone;
  };

  // Replaces the search state by the marks toward `target`.
  void search(uint8_t target);
  [[nodiscard]] static bool runChecker(const Node& node, C_VCAConfigChameleon* config);

  Table table_;
  C_VCAConfigVersionManager* shortcut_ = nullptr;
};
