#pragma once
// One entry of the braced list in which a suite writes its trees:
//
//   bdd::describe("Group", {bdd::it("does this", [] { ... }), bdd::describe("Inner", {...}), tree})
//
// A suite may write thousands of items in one such list. Were every entry a Tree, each would be
// built by code of its own inside one function, with a cleanup for each in case a later one
// throws, and compilers take time that grows faster than the list for such a function. An entry
// is instead a literal that owns nothing: it refers to what the suite wrote (the requirement or
// label, the action, the position of the call, the list below a group), so a list of items with
// plain actions is constant data, and one loop out of line builds the trees from it.
//
// The compilers lay a list out as data only while every entry in it is a constant whose bytes
// are all initialised, and the entry type is trivially copyable: so texts are kept as pointer and
// length, every alternative of the union below fills it, and copying is not forbidden. An item
// whose action captures, or a Tree in the list, is made at run time and turns its whole list
// back into code; marks on declarations keep them constant.
//
// Because it refers to temporaries of the expression that wrote it (a capturing lambda, a
// group's braced list, a string, a Tree), an entry is used up within that expression: it becomes
// part of a Forest, or a Tree, there. Only a temporary entry converts to a Tree.

#include <bdd/Item.hpp>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <source_location>
#include <string>
#include <string_view>

namespace bdd {

class Tree;

namespace detail {
struct DeclarationBuilder;
}

class Declaration {
 public:
  // A requirement or a label as the suite wrote it, referred to, not copied. A literal is kept
  // as its pointer alone and measured when the tree is built: measuring it here would make the
  // entry code to run rather than data.
  class Text {
   public:
    constexpr Text(const char* text) noexcept : data_(text), size_(unmeasured) {}
    constexpr Text(std::string_view text) noexcept : data_(text.data()), size_(text.size()) {}
    Text(const std::string& text) noexcept : data_(text.data()), size_(text.size()) {}

    std::string_view view() const noexcept {
      return size_ == unmeasured ? std::string_view(data_) : std::string_view(data_, size_);
    }

   private:
    static constexpr std::size_t unmeasured = static_cast<std::size_t>(-1);
    const char* data_;
    std::size_t size_;
  };

  // Makes an item's action from the callable at `object`: moves a temporary, copies the rest.
  using TakeAction = Action (*)(void* object);

  // An item whose action is a plain function; a null one gives an item without an action.
  static constexpr Declaration item(Text requirement, void (*action)(),
                                    const std::source_location& where) noexcept {
    return Declaration(Kind::plainItem, requirement, Target{.plain = {action, nullptr}}, where);
  }

  // An item whose action `take` makes from the callable at `object`.
  static constexpr Declaration item(Text requirement, void* object, TakeAction take,
                                    const std::source_location& where) noexcept {
    return Declaration(Kind::item, requirement, Target{.callable = {object, take}}, where);
  }

  // A group labelled `label` over `children`, in their order.
  static constexpr Declaration group(Text label,
                                     std::initializer_list<Declaration> children) noexcept {
    return Declaration(Kind::group, label, Target{.children = {children.begin(), children.size()}},
                       {});
  }

  // A tree that is built already; it is shared, not copied (unless a mark applies to it).
  constexpr Declaration(const Tree& tree) noexcept
      : Declaration(Kind::tree, Text(std::string_view()), Target{.built = {&tree, nullptr}}, {}) {}

  Declaration(const Declaration&) = default;
  Declaration& operator=(const Declaration&) = delete;

  // The same entry with every item in it marked focused, or asking for `parallelism`. The mark
  // is held here and given to the items as the tree is built, so marking copies nothing; a mark
  // given later, further out, overrides the parallelism asked here.
  constexpr Declaration focused() const noexcept {
    Declaration marked = *this;
    marked.focused_ = true;
    return marked;
  }
  constexpr Declaration asking(Parallelism parallelism) const noexcept {
    Declaration marked = *this;
    marked.asks_ = true;
    marked.parallelism_ = parallelism;
    return marked;
  }

  // The tree declared.
  operator Tree() &&;

 private:
  friend struct detail::DeclarationBuilder;

  enum class Kind : std::uint8_t { plainItem, item, group, tree };

  // Every alternative fills the union: an entry with bytes left uninitialised is built by
  // stores, one after the other, rather than laid out as data.
  struct Plain {
    void (*action)();
    const void* unused;
  };
  struct Callable {
    void* object;
    TakeAction take;
  };
  struct Children {
    const Declaration* first;
    std::size_t count;
  };
  struct Built {
    const Tree* tree;
    const void* unused;
  };
  union Target {
    Plain plain;        // plainItem
    Callable callable;  // item
    Children children;  // group
    Built built;        // tree
  };
  static_assert(sizeof(Plain) == sizeof(Target) && sizeof(Callable) == sizeof(Target) &&
                sizeof(Children) == sizeof(Target) && sizeof(Built) == sizeof(Target));

  constexpr Declaration(Kind kind, Text text, Target target,
                        const std::source_location& where) noexcept
      : kind_(kind), text_(text), target_(target), where_(where) {}

  Kind kind_;
  bool focused_ = false;
  bool asks_ = false;  // whether parallelism_ holds a request
  Parallelism parallelism_ = Parallelism::sequential;
  Text text_;  // an item's requirement or a group's label
  Target target_;
  std::source_location where_;  // of an item: the call of `it`
};

}  // namespace bdd
