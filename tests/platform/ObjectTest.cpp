/*
 * Checks the runtime class records: that they create objects, follow base chains and answer
 * lookups by name, alone and with an extension module's class list linked in. Two local classes
 * serve as the samples, one creatable and one not. The lookup tests share the process-wide module
 * chain: one expects CTestSquare to be unknown by name, so the test that links a module listing it
 * has to unlink that module again before it ends. Within that test the order is initialise, link,
 * look up, terminate.
 */
#include "platform/Afx.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>

namespace {

// Test classes: a creatable one derived from a non-creatable one.
class CTestShape : public CObject {
    DECLARE_DYNAMIC(CTestShape)
public:
    // Zero in the base and 4 in the square, so a 4 read through a base pointer proves that the
    // derived constructor ran.
    int m_nSides = 0;
};

class CTestSquare : public CTestShape {
    // Creation by class record passes no arguments, so this class must keep a default constructor.
    DECLARE_DYNCREATE(CTestSquare)
public:
    CTestSquare() { m_nSides = 4; }
};

// These lines define the records that the DECLARE macros announce. The second argument becomes the
// base link, and it must name the real base or IsKindOf gives wrong answers.
IMPLEMENT_DYNAMIC(CTestShape, CObject)
IMPLEMENT_DYNCREATE(CTestSquare, CTestShape)

TEST(RuntimeClassTest, CreatesObjectsOfCreatableClasses) {
    CRuntimeClass* pClass = RUNTIME_CLASS(CTestSquare);
    EXPECT_STREQ(pClass->m_lpszClassName, "CTestSquare");
    // The record's size is an int, so sizeof is cast to compare signed with signed.
    EXPECT_EQ(pClass->m_nObjectSize, int(sizeof(CTestSquare)));
    // The caller owns what CreateObject returns. The unique_ptr deletes it through CObject's
    // virtual destructor.
    std::unique_ptr<CObject> p(pClass->CreateObject());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetRuntimeClass(), pClass);
    // An ASSERT, because the static_cast that follows is unchecked and is valid only if the object
    // really is a CTestShape.
    ASSERT_TRUE(p->IsKindOf(RUNTIME_CLASS(CTestShape)));
    EXPECT_EQ(static_cast<CTestShape*>(p.get())->m_nSides, 4);

    // A class declared without DYNCREATE still has a record, but asking it for an object gives
    // null.
    EXPECT_EQ(RUNTIME_CLASS(CTestShape)->CreateObject(), nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CObject)->CreateObject(), nullptr);
    EXPECT_EQ(RUNTIME_CLASS(CDocument)->CreateObject(), nullptr);
}

TEST(RuntimeClassTest, IsKindOfFollowsTheBaseChain) {
    struct Case {
        const char* name;
        const CRuntimeClass* pClass;
        const CRuntimeClass* pBase;
        bool expected;
    };
    // The question runs upwards from pClass, and a class counts as derived from itself. The chain
    // of the first rows is CTestSquare, CTestShape, CObject; swapping the two classes of the
    // second row turns true into false.
    const Case cases[] = {
        {"itself", RUNTIME_CLASS(CTestSquare), RUNTIME_CLASS(CTestSquare), true},
        {"direct base", RUNTIME_CLASS(CTestSquare), RUNTIME_CLASS(CTestShape), true},
        {"root", RUNTIME_CLASS(CTestSquare), RUNTIME_CLASS(CObject), true},
        {"derived is not a base", RUNTIME_CLASS(CTestShape), RUNTIME_CLASS(CTestSquare), false},
        {"dialog is a command target", RUNTIME_CLASS(CDialog), RUNTIME_CLASS(CCmdTarget), true},
        {"dialog is a window", RUNTIME_CLASS(CDialog), RUNTIME_CLASS(CWnd), true},
        {"document is no window", RUNTIME_CLASS(CDocument), RUNTIME_CLASS(CWnd), false},
        {"text file is a file", RUNTIME_CLASS(CStdioFile), RUNTIME_CLASS(CFile), true},
        {"file exception is an exception", RUNTIME_CLASS(CFileException), RUNTIME_CLASS(CException),
         true},
        {"file exception is no archive exception", RUNTIME_CLASS(CFileException),
         RUNTIME_CLASS(CArchiveException), false},
        {"unrelated", RUNTIME_CLASS(CTestShape), RUNTIME_CLASS(CDocument), false},
        {"CObject only of itself", RUNTIME_CLASS(CObject), RUNTIME_CLASS(CTestShape), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bool(c.pClass->IsDerivedFrom(c.pBase)), c.expected);
    }

    CTestSquare square;
    // Through a CObject reference IsKindOf must use the object's dynamic class. With the static
    // type CObject the first check would fail.
    const CObject& obj = square;
    EXPECT_TRUE(obj.IsKindOf(RUNTIME_CLASS(CTestShape)));
    EXPECT_FALSE(obj.IsKindOf(RUNTIME_CLASS(CCmdTarget)));
    CFileException fe;
    EXPECT_TRUE(fe.IsKindOf(RUNTIME_CLASS(CException)));
}

TEST(RuntimeClassTest, FromNameFindsTheFrameworkClasses) {
    struct Case {
        const char* name;
        const CRuntimeClass* expected;
    };
    // Results are compared as pointers, so a lookup has to return the very record that
    // RUNTIME_CLASS names, not an equal one. A near miss in case or length gives null.
    const Case cases[] = {
        {"CObject", RUNTIME_CLASS(CObject)},
        {"CCmdTarget", RUNTIME_CLASS(CCmdTarget)},
        {"CDocument", RUNTIME_CLASS(CDocument)},
        {"CDialog", RUNTIME_CLASS(CDialog)},
        {"CFile", RUNTIME_CLASS(CFile)},
        {"CStdioFile", RUNTIME_CLASS(CStdioFile)},
        {"CMapWordToPtr", RUNTIME_CLASS(CMapWordToPtr)},
        {"CPtrArray", RUNTIME_CLASS(CPtrArray)},
        {"CFileException", RUNTIME_CLASS(CFileException)},
        {"CArchiveException", RUNTIME_CLASS(CArchiveException)},
        // Names match exactly.
        {"cdocument", nullptr},
        {"CDocumentX", nullptr},
        {"CDoc", nullptr},
        {"", nullptr},
        {"CNoSuchClass", nullptr},
        // A class that no linked module lists is not found by name.
        {"CTestSquare", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CRuntimeClass::FromName(c.name), c.expected);
    }
    // A null name is answered like an unknown one.
    EXPECT_EQ(CRuntimeClass::FromName(nullptr), nullptr);
    // The framework's classes are known by name but none is creatable.
    EXPECT_EQ(CRuntimeClass::CreateObject("CDocument"), nullptr);
    // Creating by an unknown name gives null as well, so the result alone does not tell an unknown
    // class from one that cannot be created.
    EXPECT_EQ(CRuntimeClass::CreateObject("CNoSuchClass"), nullptr);
}

TEST(RuntimeClassTest, ClassesOfALinkedModuleAreFoundAndCreatedByName) {
    // The resources hold this list by address with its count beside it, so the array has to
    // outlive the module's time in the chain.
    static const CRuntimeClass* const classes[] = {RUNTIME_CLASS(CTestShape),
                                                   RUNTIME_CLASS(CTestSquare)};
    static const AFX_MODULE_RESOURCES resources = {"ObjectTest", nullptr, 0, classes,
                                                   int(std::size(classes))};
    AFX_EXTENSION_MODULE module;
    ASSERT_TRUE(AfxInitExtensionModule(module, &resources));
    // The pointer is not kept: the new object enters itself in the module chain, and
    // AfxTermExtensionModule takes it out again.
    new CDynLinkLibrary(module);

    EXPECT_EQ(CRuntimeClass::FromName("CTestSquare"), RUNTIME_CLASS(CTestSquare));
    // Linking a module adds names without hiding the framework's own.
    EXPECT_EQ(CRuntimeClass::FromName("CDocument"), RUNTIME_CLASS(CDocument));
    std::unique_ptr<CObject> p(CRuntimeClass::CreateObject("CTestSquare"));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CTestSquare)));
    EXPECT_EQ(CRuntimeClass::CreateObject("CTestShape"), nullptr) << "not creatable";

    // Ends the module's part in lookups. The object held by p outlives this, which works because
    // its class record is a static of the test program.
    AfxTermExtensionModule(module);
    EXPECT_EQ(CRuntimeClass::FromName("CTestSquare"), nullptr);
}

} // namespace
