#include "common/ordered_work.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace vaskel {
namespace {

struct Numbered {
  std::size_t number = 0;
  std::size_t squared = 0;
  std::vector<int> buffer;  // kept from one unit to the next in the same place
};

struct Shape {
  std::size_t helpers;
  std::size_t slots;
};

constexpr Shape kShapes[] = {{0, 1}, {0, 3}, {1, 1}, {1, 2}, {3, 1}, {3, 4}, {7, 16}};

// Units begun one at a time in number order, taken in that order whoever
// worked on them, and none begun more than `slots - 1` past the unit the
// caller holds or asks for.
TEST(OrderedWork, TakesEveryUnitInOrderWithinItsPlaces) {
  constexpr std::size_t kUnits = 500;
  for (const Shape shape : kShapes) {
    SCOPED_TRACE("helpers " + std::to_string(shape.helpers) + ", slots " + std::to_string(shape.slots));
    std::atomic<std::size_t> takes{0};  // counted before each take, so never behind the work's own count
    std::mutex mutex;
    std::vector<std::size_t> begun;
    std::vector<std::string> faults;
    std::atomic<bool> worker_out_of_range{false};
    OrderedWork<Numbered> units(
        shape.helpers, shape.slots,
        {.begin =
             [&](std::size_t number, Numbered& unit) {
               const std::lock_guard lock(mutex);
               const std::size_t held = takes.load() > 0 ? takes.load() - 1 : 0;
               if (number >= held + shape.slots) faults.push_back("began " + std::to_string(number) + " too early");
               begun.push_back(number);
               unit.number = number;
               return number < kUnits;
             },
         .work =
             [&](Numbered& unit, std::size_t worker) {
               if (worker > shape.helpers) worker_out_of_range = true;
               unit.squared = unit.number * unit.number;
               unit.buffer.push_back(1);
             }});
    std::vector<std::size_t> taken;
    std::size_t reused = 0;
    for (;;) {
      ++takes;
      const Numbered* unit = units.take();
      if (unit == nullptr) break;
      EXPECT_EQ(unit->squared, unit->number * unit->number);
      reused += unit->buffer.size() > 1;
      taken.push_back(unit->number);
    }
    EXPECT_EQ(units.take(), nullptr);
    std::vector<std::size_t> all(kUnits);
    for (std::size_t i = 0; i < kUnits; ++i) all[i] = i;
    EXPECT_EQ(taken, all);
    const std::lock_guard lock(mutex);
    all.push_back(kUnits);  // the number that said there are no more
    EXPECT_EQ(begun, all);
    EXPECT_EQ(faults, std::vector<std::string>{});
    EXPECT_FALSE(worker_out_of_range);
    EXPECT_GT(reused, 0u);
  }
}

// What a step threw reaches the caller at that unit, after the units
// before it; nothing after it is taken.
TEST(OrderedWork, AFailureIsThrownAtItsUnit) {
  constexpr std::size_t kFailing = 37;
  for (const bool in_begin : {true, false}) {
    for (const Shape shape : kShapes) {
      SCOPED_TRACE(std::string(in_begin ? "begin" : "work") + ", helpers " + std::to_string(shape.helpers));
      const auto fail_at = [&](std::size_t number) {
        if (number == kFailing) throw std::runtime_error("unit " + std::to_string(number));
      };
      OrderedWork<Numbered> units(shape.helpers, shape.slots,
                                  {.begin =
                                       [&](std::size_t number, Numbered& unit) {
                                         if (in_begin) fail_at(number);
                                         unit.number = number;
                                         return true;
                                       },
                                   .work = [&](Numbered& unit, std::size_t) {
                                     if (!in_begin) fail_at(unit.number);
                                   }});
      for (std::size_t number = 0; number < kFailing; ++number) {
        const Numbered* unit = units.take();
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->number, number);
      }
      try {
        units.take();
        ADD_FAILURE() << "no failure";
      } catch (const std::runtime_error& failure) {
        EXPECT_STREQ(failure.what(), "unit 37");
      }
      EXPECT_EQ(units.take(), nullptr);
    }
  }
}

// A caller that stops taking early leaves the helpers to stop with it.
TEST(OrderedWork, StopsWithUnitsLeft) {
  for (const Shape shape : kShapes) {
    OrderedWork<Numbered> units(
        shape.helpers, shape.slots,
        {.begin = [](std::size_t, Numbered&) { return true; }, .work = [](Numbered&, std::size_t) {}});
    ASSERT_NE(units.take(), nullptr);
  }
}

}  // namespace
}  // namespace vaskel
