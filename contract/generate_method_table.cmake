# Writes the method table header from the thrift compiler's JSON description
# of hsdig.thrift, so the list of methods has one source: the IDL.
#   cmake -DJSON=hsdig.json -DOUT=hsdigEP_methods.h -P generate_method_table.cmake
cmake_policy(VERSION 3.25)
file(READ ${JSON} doc)
string(JSON service GET "${doc}" services 0)
string(JSON service_name GET "${service}" name)
string(JSON count LENGTH "${service}" functions)
math(EXPR last "${count} - 1")

# The fields of every record, by record name: fields_<Record> lists
# "name" entries in id order.
string(JSON struct_count LENGTH "${doc}" structs)
math(EXPR struct_last "${struct_count} - 1")
foreach(s RANGE ${struct_last})
  string(JSON record GET "${doc}" structs ${s} name)
  string(JSON nfields LENGTH "${doc}" structs ${s} fields)
  set(fields_${record} "")
  if(nfields GREATER 0)
    math(EXPR flast "${nfields} - 1")
    foreach(f RANGE ${flast})
      string(JSON fname GET "${doc}" structs ${s} fields ${f} name)
      list(APPEND fields_${record} ${fname})
    endforeach()
  endif()
endforeach()

# "std::make_tuple(field("a", &Record::a), ...)" over `names` (empty: an
# empty tuple).
function(field_tuple out record names)
  set(items "")
  foreach(n ${names})
    list(APPEND items "field(\"${n}\", &${record}::${n})")
  endforeach()
  list(JOIN items ", " joined)
  set(${out} "std::make_tuple(${joined})" PARENT_SCOPE)
endfunction()

set(xlist "")
set(handler_list "")
set(traits "")
set(names "")
foreach(i RANGE ${last})
  string(JSON fn GET "${service}" functions ${i})
  string(JSON name GET "${fn}" name)
  string(JSON return_id GET "${fn}" returnTypeId)
  string(JSON nargs LENGTH "${fn}" arguments)
  math(EXPR index "${i} + 1")

  set(call_args "")
  set(handler_params "")
  set(handler_args "")
  set(has_nulls false)
  set(argument_names "")
  set(nulls_record "")
  if(nargs GREATER 0)
    math(EXPR alast "${nargs} - 1")
    foreach(a RANGE ${alast})
      string(JSON aname GET "${fn}" arguments ${a} name)
      if(aname STREQUAL "nulls")
        set(has_nulls true)
        string(JSON nulls_record GET "${fn}" arguments ${a} type class)
      else()
        list(APPEND argument_names ${aname})
      endif()
      string(APPEND call_args ", args.${aname}")
      string(JSON atype GET "${fn}" arguments ${a} typeId)
      if(atype STREQUAL "string")
        set(ctype "const std::string&")
      elseif(atype STREQUAL "struct")
        string(JSON aclass GET "${fn}" arguments ${a} type class)
        set(ctype "const ${aclass}&")
      elseif(atype STREQUAL "list")
        string(JSON elem GET "${fn}" arguments ${a} type elemTypeId)
        if(elem STREQUAL "i8")
          set(ctype "const std::vector<int8_t>&")
        else()
          set(ctype "const std::vector<${elem}>&")
        endif()
      elseif(atype STREQUAL "bool" OR atype STREQUAL "double")
        set(ctype "const ${atype}")
      else()
        string(REPLACE "i" "int" itype "${atype}")
        set(ctype "const ${itype}_t")
      endif()
      list(APPEND handler_params "${ctype} ${aname}")
      list(APPEND handler_args "${aname}")
    endforeach()
  endif()
  field_tuple(argument_tuple "Args" "${argument_names}")
  set(null_names "")
  if(has_nulls)
    set(null_names ${fields_${nulls_record}})
  endif()
  field_tuple(null_tuple "${nulls_record}" "${null_names}")

  if(return_id STREQUAL "void")
    set(success "void")
    set(output_names "")
    set(status_of "")
    set(has_result false)
    set(void_args "")
    if(nargs GREATER 0)
      string(SUBSTRING "${call_args}" 2 -1 void_args)
    endif()
    set(invoke "iface.${name}(${void_args});")
    set(unused "(void)result;")
  else()
    string(JSON success GET "${fn}" returnType class)
    set(output_names ${fields_${success}})
    if(success STREQUAL "RetStatus")
      # The reply is the status itself.
      set(output_names "")
      set(status_of "
  static const RetStatus& statusOf(const Success& reply) { return reply; }")
    elseif("status" IN_LIST output_names)
      list(REMOVE_ITEM output_names status)
      set(status_of "
  static const RetStatus& statusOf(const Success& reply) { return reply.status; }")
    else()
      set(status_of "")
    endif()
    set(has_result true)
    set(invoke "iface.${name}(result.success${call_args});")
    set(unused "")
  endif()
  if(nargs EQUAL 0)
    string(APPEND unused " (void)args;")
  endif()

  field_tuple(output_tuple "Success" "${output_names}")
  if(NOT success STREQUAL "void")
    list(PREPEND handler_params "${success}& _return")
    list(PREPEND handler_args "_return")
  endif()
  list(JOIN handler_params ", " handler_params)
  list(JOIN handler_args ", " handler_args)
  string(APPEND handler_list "  X(${name}, (${handler_params}), (${handler_args})) \\\n")
  string(APPEND xlist "  X(${index}, ${name}) \\\n")
  string(APPEND names "    \"${name}\",\n")
  string(APPEND traits "
struct ${name} {
  static constexpr int index = ${index};
  static constexpr const char* wireName = \"${name}\";
  static constexpr bool hasResult = ${has_result};
  static constexpr bool hasNulls = ${has_nulls};
  static constexpr int argumentCount = ${nargs};
  using Args = ${service_name}_${name}_args;
  using PArgs = ${service_name}_${name}_pargs;
  using Result = ${service_name}_${name}_result;
  using PResult = ${service_name}_${name}_presult;
  using Success = ${success};
  // The argument fields after the nulls record, the reply's output fields
  // after its status, and the nulls record's flags, each by name in id order.
  static constexpr auto argumentFields = ${argument_tuple};
  static constexpr auto outputFields = ${output_tuple};
  static constexpr auto nullFlagFields = ${null_tuple};${status_of}
  static void invoke(${service_name}If& iface, Result& result, const Args& args) {
    ${unused} ${invoke}
  }
};
")
endforeach()

file(WRITE ${OUT}.tmp "// Generated from contract/hsdig.thrift by generate_method_table.cmake; do not edit.
//
// The method table of the service ${service_name}: one traits record per method, in
// declaration order, and the list macro HSDIG_EP_METHODS(X) that expands
// X(index, wireName) for each. The dispatcher, the handlers and the client
// exports iterate this table instead of listing the methods by hand.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include \"${service_name}.h\"

namespace hsdig::methods {

inline constexpr int kCount = ${count};

// One field of a record: its name in the contract and its member.
template <class Member>
struct Field {
  std::string_view name;
  Member member;
};
template <class Member>
constexpr Field<Member> field(std::string_view name, Member member) {
  return {name, member};
}

#define HSDIG_EP_METHODS(X) \\
${xlist}
// X(wireName, (handler operation's parameters), (their names)) for each
// method, in declaration order: the operations of ${service_name}If.
#define HSDIG_EP_HANDLER_OPERATIONS(X) \\
${handler_list}
${traits}
// Wire names in declaration order.
inline constexpr std::array<std::string_view, kCount> kWireNames = {
${names}};

}  // namespace hsdig::methods
")
# Replace the header only when it changed, so dependents rebuild only then.
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
