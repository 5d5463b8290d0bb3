#pragma once
// Creates a form object and gives it the object name of the member it is stored in, so that the
// member name and the object name can never differ.

#define KOVRA_NEW(member, Class, ...)                                                                \
    do {                                                                                             \
        member = new Class(__VA_ARGS__);                                                             \
        member->setObjectName(QStringLiteral(#member));                                              \
    } while (false)
