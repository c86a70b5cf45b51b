// The backend address and key of the test settings, the key under which the sign-in client keeps
// its session, and the user the sign-in tests sign in as.
export const BASE = 'http://127.0.0.1:54321';
export const SESSION_KEY = 'sb-127-auth-token';
export const ANA = {
	id: 'user-ana',
	aud: 'authenticated',
	email: 'ana.rojas@uni.cl',
	app_metadata: { provider: 'github' },
	user_metadata: { full_name: 'Ana Rojas' },
	created_at: '2026-01-01T00:00:00Z'
};
