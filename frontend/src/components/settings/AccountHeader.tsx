import { useAuth } from "../../hooks/use-auth";

function firstText(...texts: (string | undefined)[]): string {
  return texts.find((text) => text !== undefined && text !== "") ?? "";
}

/** Who is signed in: avatar letter, name, e-mail, plan badge, and signing out. */
export function AccountHeader() {
  const { user, signOut } = useAuth();
  if (user === null) return <p className="qv-account__signed-out">Not signed in.</p>;
  const shownName = firstText(user.name, user.email);
  return (
    <div className="qv-account">
      <span className="qv-account__avatar" aria-hidden="true">
        {shownName.charAt(0).toUpperCase()}
      </span>
      <div className="qv-account__who">
        <span className="qv-account__name">{shownName}</span>
        <span className="qv-account__email">{user.email}</span>
      </div>
      {user.plan !== "" && <span className="qv-account__plan">{user.plan}</span>}
      <button type="button" className="qv-button" onClick={() => void signOut()}>
        Sign out
      </button>
    </div>
  );
}
